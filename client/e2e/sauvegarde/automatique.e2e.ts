import { readdir, readFile, mkdtemp, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import type { Page } from 'playwright-core';
import { afterAll, beforeAll, expect, test } from 'vitest';
import { dechiffrerCompactAvecNode } from '../../comptes/sauvegarde/outilsTest';
import { initialiserProprietaire } from '../espace/outils';
import { lancerConsoleHote, type ConsoleHote } from '../outils/consoleHote';
import { ouvrirNavigateur, servirDist, type ServeurStatique, type Session } from '../outils/navigateur';
import { deverrouiller } from '../shell/pages';

// Le vrai client dans Chromium, branché sur le vrai hôte : sauvegarde automatique activée dans un dossier
// (une « clé USB »), écrite au déverrouillage, puis restaurée sur un profil neuf avec la phrase seule.

let serveur: ServeurStatique;
let hote: ConsoleHote;
let dossier: string;
const sessions: Session[] = [];

beforeAll(async () => {
  serveur = await servirDist();
  hote = await lancerConsoleHote();
  dossier = await mkdtemp(join(tmpdir(), 'kaloma-sauvegarde-auto-'));
});
afterAll(async () => {
  for (const s of sessions) await s.fermer();
  await hote?.fermer();
  await serveur?.fermer();
  if (dossier) await rm(dossier, { recursive: true, force: true });
});

const PHRASE = 'Clé du CSI de Ouenzé';
/** Horloge de la page fixée : la date affichée et celle du nom de fichier ne dépendent pas du jour du test. */
const INSTANT_FIXE = new Date(2026, 5, 15, 10, 0, 0);

async function sessionBranchee(): Promise<Page> {
  const session = await ouvrirNavigateur();
  sessions.push(session);
  await session.page.clock.install({ time: INSTANT_FIXE });
  await hote.brancher(session.page);
  await initialiserProprietaire(session.page, serveur.url);
  return session.page;
}

async function ouvrirParametres(page: Page): Promise<void> {
  await page.getByRole('button', { name: 'Paramètres' }).first().click();
  await page.getByRole('heading', { name: 'Paramètres', exact: true }).waitFor();
}

function fichesBrutes(page: Page): Promise<unknown[]> {
  return page.evaluate(async () => {
    const nom = (await indexedDB.databases()).find((b) => b.name?.startsWith('kaloma_'))!.name!;
    const base = await new Promise<IDBDatabase>((ok, ko) => {
      const r = indexedDB.open(nom);
      r.onsuccess = () => ok(r.result);
      r.onerror = () => ko(r.error);
    });
    const tables = ['dossiers_meres_ptme', 'suivi_arv_grossesse', 'accouchement_prophylaxie', 'depistage_pcr_nourrisson', 'observance_visites_communaute'];
    const toutes = await Promise.all(
      tables.map(
        (t) =>
          new Promise<unknown[]>((ok, ko) => {
            const r = base.transaction(t).objectStore(t).getAll();
            r.onsuccess = () => ok(r.result);
            r.onerror = () => ko(r.error);
          }),
      ),
    );
    base.close();
    return toutes.flat();
  });
}

test('activée dans un dossier, écrite au déverrouillage, restaurée sur un profil neuf avec la phrase seule', async () => {
  const page = await sessionBranchee();
  await page.getByRole('button', { name: 'Charger des exemples (5 modules)' }).click();
  await page.getByText('Dernière sauvegarde : aucune').waitFor();

  await ouvrirParametres(page);
  const carte = page.locator('#parametres-sauvegarde-auto');
  const cible = join(dossier, 'CLE USB', 'Sauvegardes');
  await carte.getByLabel('Phrase secrète *', { exact: true }).fill(PHRASE);
  await carte.getByLabel('Confirmer la phrase secrète *').fill('Clé du CSI');
  await carte.getByRole('button', { name: 'Activer la sauvegarde automatique' }).click();
  await carte.getByText('Les deux phrases secrètes ne sont pas identiques.').waitFor();
  await carte.getByLabel('Confirmer la phrase secrète *').fill(PHRASE);
  await carte.getByLabel('Dossier des sauvegardes (disque ou clé USB)').fill(cible);
  await carte.getByRole('button', { name: 'Activer la sauvegarde automatique' }).click();
  await page.getByText(`Sauvegarde automatique activée dans : ${cible}`).waitFor();
  await carte.getByText('Sauvegarde automatique active, chaque jour dans :').waitFor();
  await page.screenshot({ path: join(process.env.KALOMA_CAPTURES ?? dossier, 'parametres.png'), fullPage: true });

  // Premier déverrouillage du jour avec des fiches changées : le fichier est écrit, relu, et l'accueil le dit.
  await page.getByRole('button', { name: 'Verrouiller la session' }).click();
  await deverrouiller(page, '123456');
  await page.getByText('Dernière sauvegarde : 15/06/2026 (0 jour)').waitFor();
  await page.screenshot({ path: join(process.env.KALOMA_CAPTURES ?? dossier, 'accueil.png') });
  const noms = (await readdir(cible)).filter((n) => n.endsWith('.kaloma.json'));
  expect(noms).toHaveLength(1);
  expect(noms[0]).toMatch(/^ptm-sauvegarde-auto-20260615-\d{6}\.kaloma\.json$/);
  const texte = await readFile(join(cible, noms[0]), 'utf8');
  expect(JSON.parse(dechiffrerCompactAvecNode(texte, PHRASE)).application).toBe('com.kaloma.ptme');
  const avant = await fichesBrutes(page);
  expect(avant).toHaveLength(15);

  // Autre poste : profil neuf, rien d'autre que le fichier et la phrase.
  const neuve = await sessionBranchee();
  await ouvrirParametres(neuve);
  await neuve.locator('input[type=file][accept="application/json,.json"]').setInputFiles(join(cible, noms[0]));
  await neuve.getByRole('dialog').getByLabel('Phrase secrète *').fill(PHRASE);
  await neuve.getByRole('button', { name: 'Déchiffrer et restaurer' }).click();
  await neuve.getByText('Sauvegarde restaurée : 5 module(s), 15 fiche(s).').waitFor();
  const tri = (l: unknown[]) => [...l].sort((a, b) => String((a as { id: string }).id).localeCompare(String((b as { id: string }).id)));
  expect(tri(await fichesBrutes(neuve))).toEqual(tri(avant));
});
