import { rm } from 'node:fs/promises';
import { afterAll, beforeAll, describe, expect, test } from 'vitest';
import { ouvrirNavigateur, servirDist, type ServeurStatique, type Session } from '../outils/navigateur';
import type { Banc } from './banc/banc';
import { construireBanc } from './banc/construire';

// Le stockage sur la vraie IndexedDB de Chromium (profil persistant sur disque) et le champ date manipulé comme un utilisateur.

type FenetreBanc = { kalomaBanc: Banc };

let dossier: string;
let serveur: ServeurStatique;
let session: Session;

beforeAll(async () => {
  dossier = await construireBanc();
  serveur = await servirDist(dossier);
  session = await ouvrirNavigateur({ largeur: 900, hauteur: 700 });
  await session.page.goto(serveur.url);
  await session.page.waitForSelector('body[data-pret="1"]');
});

afterAll(async () => {
  await session?.fermer();
  await serveur?.fermer();
  if (dossier) await rm(dossier, { recursive: true, force: true });
});

describe('stockage dans Chromium', () => {
  test('opérations, chaîne intacte et données relues après rechargement', async () => {
    const { page } = session;
    const r = await page.evaluate(async () => {
      const { stockage } = (window as unknown as FenetreBanc).kalomaBanc;
      const T = 'dossiers_meres_ptme';
      const a = await stockage.enregistrerFiche(T, { id: 'f1', op_uuid: 'op1', statut: 'Suivi prénatal actif' }, 'amina');
      const rejouee = await stockage.enregistrerFiche(T, { id: 'f1', op_uuid: 'op1', statut: 'Autre' }, 'amina');
      const b = await stockage.enregistrerFiche(T, { id: 'f1', statut: 'Transférée' }, 'amina');
      await stockage.supprimerFiches(T, ['f2', 'f3'], 'amina');
      const exemples = [await stockage.genererExemples('amina'), await stockage.genererExemples('amina')];
      return {
        nomBase: stockage.db.name,
        bases: (await indexedDB.databases()).map((d) => d.name),
        rejoueeIdentique: JSON.stringify(rejouee) === JSON.stringify(a),
        version: b.version_enregistrement,
        creeGarde: b.cree_le === a.cree_le,
        marqueurs: (await stockage.lireMarqueurs()).map((m) => m.id),
        exemples,
        verification: await stockage.verifierJournal(),
      };
    });
    expect(r).toEqual({
      nomBase: 'kaloma_com_kaloma_ptme',
      bases: ['kaloma_com_kaloma_ptme'],
      rejoueeIdentique: true,
      version: 2,
      creeGarde: true,
      marqueurs: ['f2', 'f3'],
      exemples: [15, 0],
      verification: { intact: true, total: 5 },
    });

    await page.reload();
    await page.waitForSelector('body[data-pret="1"]');
    const apres = await page.evaluate(async () => {
      const { stockage } = (window as unknown as FenetreBanc).kalomaBanc;
      return {
        fiche: (await stockage.lireFiches('dossiers_meres_ptme')).find((f) => f.id === 'f1')?.statut,
        total: (await stockage.lireFiches('dossiers_meres_ptme')).length,
        actions: (await stockage.db.journal.orderBy('horodatage').toArray()).map((e) => e.action),
        verification: await stockage.verifierJournal(),
      };
    });
    expect(apres).toEqual({
      fiche: 'Transférée',
      total: 4,
      actions: ['CREATION', 'MODIFICATION', 'SUPPRESSION_GROUPEE', 'GENERATION_EXEMPLES', 'GENERATION_EXEMPLES'],
      verification: { intact: true, total: 5 },
    });
  });

  test('écritures lancées ensemble à horloge figée : une chaîne linéaire, horodatages strictement croissants', async () => {
    const r = await session.page.evaluate(async () => {
      const { stockage } = (window as unknown as FenetreBanc).kalomaBanc;
      const avant = await stockage.db.journal.count();
      const vraiNow = Date.now;
      Date.now = () => 1_800_000_000_000;
      try {
        const taches: Promise<unknown>[] = [];
        for (let i = 0; i < 20; i++) {
          taches.push(stockage.enregistrerFiche('suivi_arv_grossesse', { id: `c${i}` }, 'u'));
          taches.push(stockage.ajouterJournal('u', 'DEMARRAGE_WIFI_LOCAL', 'http://192.168.1.5:47820', 'actif'));
          if (i % 4 === 0) taches.push(stockage.supprimerFiches('suivi_arv_grossesse', [`c${i}`], 'u'));
        }
        await Promise.all(taches);
      } finally {
        Date.now = vraiNow;
      }
      const entrees = (await stockage.db.journal.orderBy('horodatage').toArray()).slice(avant);
      return {
        ajoutees: entrees.length,
        croissants: entrees.every((e, i) => i === 0 || e.horodatage > entrees[i - 1].horodatage),
        liens: new Set(entrees.map((e) => e.hash_precedent)).size,
        verification: await stockage.verifierJournal(),
      };
    });
    expect(r.ajoutees).toBe(45);
    expect(r.croissants).toBe(true);
    expect(r.liens).toBe(45);
    expect(r.verification.intact).toBe(true);
  });

  test('une panne au milieu d’un enregistrement ou d’une suppression ne change rien', async () => {
    const r = await session.page.evaluate(async () => {
      const { stockage } = (window as unknown as FenetreBanc).kalomaBanc;
      const { db } = stockage;
      const T = 'dossiers_meres_ptme';
      const photo = async () => JSON.stringify([await db.fiches(T).toArray(), await db.meta.toArray(), await db.journal.toArray()]);
      const avant = await photo();
      const panne = () => {
        throw new Error('panne simulée');
      };
      db.journal.hook('creating', panne);
      const erreurs: string[] = [];
      try {
        for (const essai of [
          () => stockage.enregistrerFiche(T, { id: 'f2', statut: 'revenue' }, 'u'),
          () => stockage.enregistrerFiche(T, { id: 'f1', statut: 'changée' }, 'u'),
          () => stockage.supprimerFiches(T, ['f1', 'ex-module1-1'], 'u'),
        ]) {
          await essai().catch((e: Error) => erreurs.push(e.message));
        }
      } finally {
        db.journal.hook('creating').unsubscribe(panne);
      }
      return { erreurs, inchange: (await photo()) === avant, verification: await stockage.verifierJournal() };
    });
    expect(r.erreurs).toEqual(['panne simulée', 'panne simulée', 'panne simulée']);
    expect(r.inchange).toBe(true);
    expect(r.verification.intact).toBe(true);
  });

  test('une entrée altérée sur disque est signalée à sa position', async () => {
    const r = await session.page.evaluate(async () => {
      const { stockage } = (window as unknown as FenetreBanc).kalomaBanc;
      const entrees = await stockage.db.journal.orderBy('horodatage').toArray();
      await stockage.db.journal.update(entrees[3].id, { details: entrees[3].details + ' ' });
      const resultat = await stockage.verifierJournal();
      await stockage.db.journal.put(entrees[3]);
      return { resultat, retabli: await stockage.verifierJournal(), total: entrees.length };
    });
    expect(r.resultat).toEqual({ intact: false, total: r.total, anomalieIndex: 3 });
    expect(r.retabli.intact).toBe(true);
  });
});

describe('champ date dans Chromium', () => {
  test('frappe masquée, erreur immédiate, calendrier au clavier et à la souris', async () => {
    const { page } = session;
    const champ = page.getByRole('textbox', { name: "Date d'inclusion *" });
    const valeur = page.locator('#valeur');
    await champ.fill('');
    await champ.pressSequentially('32');
    await expect.poll(() => page.getByRole('alert').textContent()).toBe('Le jour doit être compris entre 01 et 31.');
    await champ.fill('');
    await champ.pressSequentially('05032026');
    expect(await valeur.textContent()).toBe('05/03/2026');
    expect(await page.getByRole('alert').count()).toBe(0);

    await champ.dblclick({ position: { x: 36, y: 10 } });
    const selection = await champ.evaluate((e: HTMLInputElement) => [e.selectionStart, e.selectionEnd]);
    expect([[0, 2], [3, 5], [6, 10]]).toContainEqual(selection);

    await page.getByRole('button', { name: "Ouvrir le calendrier pour Date d'inclusion" }).click();
    const calendrier = page.getByRole('dialog', { name: "Calendrier Date d'inclusion" });
    await expect.poll(() => calendrier.isVisible()).toBe(true);
    expect(await calendrier.getByRole('combobox', { name: 'Mois' }).inputValue()).toBe('3');
    await page.screenshot({ path: '/tmp/kaloma-champ-date.png' });
    await calendrier.getByRole('combobox', { name: 'Année' }).selectOption('2027');
    await calendrier.getByRole('button', { name: '14', exact: true }).click();
    expect(await valeur.textContent()).toBe('14/03/2027');
    expect(await calendrier.count()).toBe(0);

    await page.getByRole('button', { name: "Ouvrir le calendrier pour Date d'inclusion" }).click();
    await page.keyboard.press('Escape');
    expect(await calendrier.count()).toBe(0);

    await page.getByRole('button', { name: "Ouvrir le calendrier pour Date d'inclusion" }).click();
    await page.evaluate(() => window.dispatchEvent(new Event('kaloma-back-cal')));
    expect(await calendrier.count()).toBe(0);

    await page.getByRole('button', { name: "Ouvrir le calendrier pour Date d'inclusion" }).click();
    await page.mouse.click(800, 600);
    expect(await calendrier.count()).toBe(0);
  });
});
