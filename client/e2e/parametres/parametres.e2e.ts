import { execFileSync } from 'node:child_process';
import { mkdtemp, readFile, rm, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import type { Page } from 'playwright-core';
import { afterAll, beforeAll, expect, test } from 'vitest';
import { dechiffrerAvecNode } from '../../comptes/sauvegarde/outilsTest';
import { violationsGraves } from '../accessibilite/axe';
import { initialiserProprietaire, ouvrirModuleDepuisAccueil } from '../espace/outils';
import { ouvrirNavigateur, servirDist, type ServeurStatique, type Session } from '../outils/navigateur';

// Le vrai client construit dans Chromium : identité et logo WebP modifiés, sauvegarde chiffrée exportée,
// fiches effacées puis restaurées à l'identique ; le logo converti apparaît dans un vrai PDF.

let serveur: ServeurStatique;
let dossier: string;
const sessions: Session[] = [];

beforeAll(async () => {
  serveur = await servirDist();
  dossier = await mkdtemp(join(tmpdir(), 'kaloma-parametres-'));
});
afterAll(async () => {
  for (const s of sessions) await s.fermer();
  await serveur?.fermer();
  if (dossier) await rm(dossier, { recursive: true, force: true });
});

const PHRASE = 'Brazzaville 2026 !';
const messageEcran = (page: Page) => page.locator('.kaloma-parametres .kaloma-alert-info span').first();

async function ouvrirParametres(page: Page): Promise<void> {
  await page.getByRole('button', { name: 'Paramètres' }).first().click();
  await page.getByRole('heading', { name: 'Paramètres', exact: true }).waitFor();
}

/** Toutes les fiches des tables de module, lues directement dans l'IndexedDB de la page. */
function lireFichesBrutes(page: Page): Promise<Record<string, unknown[]>> {
  return page.evaluate(async () => {
    const bases = await indexedDB.databases();
    const nom = bases.find((b) => b.name?.startsWith('kaloma_'))!.name!;
    const base = await new Promise<IDBDatabase>((ok, ko) => {
      const r = indexedDB.open(nom);
      r.onsuccess = () => ok(r.result);
      r.onerror = () => ko(r.error);
    });
    const tables = ['dossiers_meres_ptme', 'suivi_arv_grossesse', 'accouchement_prophylaxie', 'depistage_pcr_nourrisson', 'observance_visites_communaute'];
    const resultat: Record<string, unknown[]> = {};
    for (const t of tables) {
      resultat[t] = await new Promise<unknown[]>((ok, ko) => {
        const r = base.transaction(t).objectStore(t).getAll();
        r.onsuccess = () => ok(r.result);
        r.onerror = () => ko(r.error);
      });
    }
    base.close();
    return resultat;
  });
}

async function telecharger(page: Page, clic: () => Promise<void>): Promise<{ nom: string; chemin: string }> {
  const [fichier] = await Promise.all([page.waitForEvent('download'), clic()]);
  const chemin = join(dossier, fichier.suggestedFilename());
  await fichier.saveAs(chemin);
  return { nom: fichier.suggestedFilename(), chemin };
}

test('identité et logo WebP, sauvegarde chiffrée, fiches effacées puis restaurées avec leurs versions, logo dans le PDF', async () => {
  const session = await ouvrirNavigateur({ largeur: 1440, hauteur: 900 });
  sessions.push(session);
  const { page } = session;
  await initialiserProprietaire(page, serveur.url);
  await ouvrirParametres(page);

  // Identité : le choix du pays réécrit devise et mentions ; l'accueil montre aussitôt le nouveau nom.
  await page.getByLabel('Entreprise *').fill('Maternité de Makélékélé');
  await page.getByLabel('Pays & devise').selectOption('CD');
  expect(await page.getByLabel('Mentions en-tête A4').inputValue()).toBe('République démocratique du Congo\nDevise : CDF (CDF)');
  await page.getByLabel('Signataire').fill('Dr Awa Mbemba');
  await page.getByRole('button', { name: "Enregistrer l'identité" }).click();
  await expect.poll(() => messageEcran(page).textContent()).toBe('Identité et préférences documentaires enregistrées.');

  // Logo WebP fabriqué par le navigateur lui-même, importé par le vrai sélecteur de fichiers.
  const webp = await page.evaluate(() => {
    const toile = document.createElement('canvas');
    toile.width = 240;
    toile.height = 120;
    const c = toile.getContext('2d')!;
    c.fillStyle = '#1d3f91';
    c.fillRect(0, 0, 240, 120);
    c.fillStyle = '#e8a808';
    c.beginPath();
    c.arc(120, 60, 44, 0, Math.PI * 2);
    c.fill();
    return toile.toDataURL('image/webp');
  });
  expect(webp.startsWith('data:image/webp')).toBe(true);
  const cheminWebp = join(dossier, 'logo.webp');
  await writeFile(cheminWebp, Buffer.from(webp.split(',')[1], 'base64'));
  await page.getByLabel('Importer mon logo').setInputFiles(cheminWebp);
  await expect.poll(() => messageEcran(page).textContent()).toBe('Visuel importé et activé pour vos documents A4.');
  expect(await page.getByRole('img', { name: 'Logo actuel' }).getAttribute('src')).toMatch(/^data:image\/png;base64,/);
  expect(await page.getByRole('switch', { name: 'Afficher mon logo sur les PDF' }).isChecked()).toBe(true);

  await page.getByRole('button', { name: 'Générer des exemples' }).click();
  await expect.poll(() => messageEcran(page).textContent()).toBe('15 exemples créés.');
  const avant = await lireFichesBrutes(page);
  expect(Object.values(avant).flat().length).toBe(15);

  await page.screenshot({ path: join(tmpdir(), 'kaloma-parametres-1440.png') });
  expect(await violationsGraves(page)).toEqual([]);

  // Export : une phrase de 5 caractères est refusée dans le dialogue, puis le fichier est écrit.
  await page.getByRole('button', { name: 'Exporter sauvegarde AES-256-GCM' }).click();
  const dialogue = page.getByRole('dialog', { name: 'Exporter une sauvegarde chiffrée' });
  await dialogue.getByLabel('Phrase secrète *').fill('abcde');
  await dialogue.getByRole('button', { name: 'Chiffrer et enregistrer' }).click();
  expect(await dialogue.getByRole('alert').textContent()).toBe('La phrase secrète doit contenir au moins 6 caractères.');
  expect(await violationsGraves(page)).toEqual([]);
  await page.screenshot({ path: join(tmpdir(), 'kaloma-parametres-dialogue.png') });
  await dialogue.getByLabel('Phrase secrète *').fill(PHRASE);
  expect(await dialogue.getByRole('alert').count()).toBe(0);
  const sauvegarde = await telecharger(page, () => dialogue.getByRole('button', { name: 'Chiffrer et enregistrer' }).click());
  expect(sauvegarde.nom).toMatch(/^ptm-sauvegarde-\d{13}\.kaloma\.json$/);
  await expect.poll(() => messageEcran(page).textContent()).toBe(`Sauvegarde chiffrée AES-256-GCM créée. Fichier « ${sauvegarde.nom} » téléchargé.`);
  expect(await dialogue.count()).toBe(0);

  // Le fichier écrit par Chromium se déchiffre avec Node crypto, indépendamment de WebCrypto.
  const contenu = JSON.parse(dechiffrerAvecNode(await readFile(sauvegarde.chemin, 'utf8'), PHRASE));
  expect(contenu.structure).toMatchObject({ nomOrganisme: 'Maternité de Makélékélé', paysCode: 'CD', devise: 'CDF', afficherLogo: true });
  expect(contenu.structure.logoDataUrl).toMatch(/^data:image\/png;base64,/);
  expect(contenu.dossiers_meres_ptme).toEqual(avant.dossiers_meres_ptme);

  // Fiches effacées, puis restauration : mauvaise phrase d'abord (rien ne change), puis la bonne.
  await page.getByRole('button', { name: 'Effacer les exemples' }).click();
  await expect.poll(() => messageEcran(page).textContent()).toBe('15 exemples supprimés (vos fiches réelles sont préservées).');
  await page.getByLabel('Fichier de sauvegarde à restaurer').setInputFiles(sauvegarde.chemin);
  const restauration = page.getByRole('dialog', { name: 'Restaurer une sauvegarde chiffrée' });
  await restauration.getByLabel('Phrase secrète *').fill('pas la bonne phrase');
  await restauration.getByRole('button', { name: 'Déchiffrer et restaurer' }).click();
  await expect.poll(() => restauration.getByRole('alert').textContent(), { timeout: 20_000 }).toBe('Phrase secrète incorrecte ou fichier de sauvegarde invalide.');
  expect(Object.values(await lireFichesBrutes(page)).flat().length).toBe(0);
  await restauration.getByLabel('Phrase secrète *').fill(PHRASE);
  await restauration.getByRole('button', { name: 'Déchiffrer et restaurer' }).click();
  await expect.poll(() => messageEcran(page).textContent(), { timeout: 20_000 }).toBe('Sauvegarde restaurée : 5 module(s), 15 fiche(s).');
  expect(await lireFichesBrutes(page)).toEqual(avant);

  // Le logo WebP converti à l'import est bien dans le PDF exporté.
  await page.getByRole('button', { name: 'Accueil' }).first().click();
  await page.getByRole('heading', { name: 'Tableau de bord — Maternité de Makélékélé' }).waitFor();
  await ouvrirModuleDepuisAccueil(page, /Mères PTME/);
  await page.getByRole('button', { name: 'Aperçu', exact: true }).click();
  const apercu = page.getByRole('dialog', { name: /^Aperçu A4 : / });
  const pdf = await telecharger(page, () => apercu.getByRole('button', { name: 'PDF (Paysage)' }).click());
  const images = execFileSync('pdfimages', ['-list', pdf.chemin], { encoding: 'utf8' }).trim().split('\n').slice(2);
  expect(images.filter((l) => l.split(/\s+/)[3] === 'image').map((l) => l.split(/\s+/).slice(3, 6).join(' '))).toEqual(['image 240 120']);
  const texte = execFileSync('pdftotext', ['-raw', pdf.chemin, '-'], { encoding: 'utf8' });
  expect(texte).toContain('Maternité de Makélékélé');
  expect(texte).toContain('Devise : CDF (CDF)');
  execFileSync('pdftoppm', ['-png', '-r', '60', '-f', '1', '-l', '1', pdf.chemin, join(tmpdir(), 'kaloma-parametres-pdf')]);
});

test('téléphone : onglets d’ancre, curseurs en dp, valeurs par défaut rétablies', async () => {
  const session = await ouvrirNavigateur({ largeur: 390, hauteur: 844, tactile: true });
  sessions.push(session);
  const { page } = session;
  await initialiserProprietaire(page, serveur.url);
  await page.getByRole('button', { name: 'Plus' }).click();
  await page.getByRole('button', { name: 'Paramètres' }).click();
  await page.getByRole('heading', { name: 'Paramètres', exact: true }).waitFor();
  const onglets = page.getByRole('navigation', { name: 'Blocs des paramètres' });
  expect(await onglets.getByRole('button').allTextContents()).toEqual(['Identité', 'Visuels A4', 'Orientation', 'Affichage', 'Sauvegarde', 'District']);
  await page.screenshot({ path: join(tmpdir(), 'kaloma-parametres-390.png') });
  expect(await violationsGraves(page)).toEqual([]);

  await onglets.getByRole('button', { name: 'Affichage' }).click();
  const hauteur = page.getByLabel(/^Hauteur \(/);
  expect(await page.locator('label[for="parametres-hauteurChampPx"]').textContent()).toBe('Hauteur (40 dp)');
  await hauteur.fill('52');
  expect(await page.locator('label[for="parametres-hauteurChampPx"]').textContent()).toBe('Hauteur (52 dp)');
  expect(await page.evaluate(() => document.documentElement.style.getPropertyValue('--kaloma-field-height'))).toBe('52px');
  await page.getByRole('button', { name: 'Rétablir par défaut (40 dp / 2 dp)' }).click();
  expect(await page.evaluate(() => document.documentElement.style.getPropertyValue('--kaloma-field-height'))).toBe('40px');
  await page.screenshot({ path: join(tmpdir(), 'kaloma-parametres-390-affichage.png') });
});
