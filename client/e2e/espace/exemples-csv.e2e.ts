import { readFile, writeFile, mkdtemp, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import type { Page } from 'playwright-core';
import { afterAll, afterEach, beforeAll, expect, test } from 'vitest';
import { ouvrirNavigateur, servirDist, type ServeurStatique, type Session } from '../outils/navigateur';
import { compteur, initialiserProprietaire, INSTANT_FIXE, lignes, message, ouvrirModuleDepuisAccueil } from './outils';

let serveur: ServeurStatique;
let session: Session | undefined;
let dossier: string;

beforeAll(async () => {
  serveur = await servirDist();
  dossier = await mkdtemp(join(tmpdir(), 'kaloma-csv-'));
});
afterEach(async () => {
  await session?.fermer();
  session = undefined;
});
afterAll(async () => {
  await serveur?.fermer();
  await rm(dossier, { recursive: true, force: true });
});

/** Chaque test part d'un profil neuf, sous une horloge fixe : il peut tourner seul. */
async function nouveauPoste(): Promise<Page> {
  session = await ouvrirNavigateur({ largeur: 1440, hauteur: 900 });
  await session.page.clock.install({ time: INSTANT_FIXE });
  await initialiserProprietaire(session.page, serveur.url);
  return session.page;
}

/** Exemples chargés depuis le tableau de bord, puis la liste du module 1. */
async function posteAvecExemples(): Promise<Page> {
  const page = await nouveauPoste();
  const bouton = page.getByRole('button', { name: 'Charger des exemples (5 modules)' });
  await bouton.click();
  await bouton.waitFor({ state: 'detached' });
  await ouvrirModuleDepuisAccueil(page, /Dossiers mères/);
  await expect.poll(() => compteur(page).textContent()).toBe('3 éléments (exemples)');
  return page;
}

test('exemples depuis le tableau de bord : 15 fiches, cinq badges de 3, bouton retiré', async () => {
  const page = await nouveauPoste();
  const bouton = page.getByRole('button', { name: 'Charger des exemples (5 modules)' });
  await bouton.click();
  await bouton.waitFor({ state: 'detached' });
  expect(await page.locator('.kaloma-indicateur', { hasText: 'Total enregistrements' }).locator('strong').textContent()).toBe('15');
  expect(await page.locator('.kaloma-acces-module .kaloma-badge').allTextContents()).toEqual(['3', '3', '3', '3', '3']);

  await ouvrirModuleDepuisAccueil(page, /Dossiers mères/);
  await expect.poll(() => compteur(page).textContent()).toBe('3 éléments (exemples)');
  expect(await lignes(page).locator('.kaloma-badge', { hasText: 'EXEMPLE' }).count()).toBe(3);
  // Tri par date d'inclusion (année, mois, jour), puis inversion au second clic.
  const entete = page.getByRole('button', { name: /^Date d'inclusion/ });
  await entete.click();
  expect(await entete.textContent()).toBe("Date d'inclusion [A-Z]");
  const dates = () => lignes(page).locator('td:nth-child(3)').allTextContents();
  expect(await dates()).toEqual(['05/03/2026', '10/06/2026', '22/08/2026']);
  await entete.click();
  expect(await dates()).toEqual(['22/08/2026', '10/06/2026', '05/03/2026']);
  // Recherche sans accents, filtre de statut et indicateurs qui les suivent.
  await page.getByLabel(/^Rechercher dans /).fill('maternite poto');
  await expect.poll(() => compteur(page).textContent()).toBe('1 élément (exemples)');
  await page.getByLabel(/^Rechercher dans /).fill('');
  await page.getByLabel('Filtrer par statut').selectOption('Suivi prénatal actif');
  expect(await page.locator('.kaloma-indicateur', { hasText: 'Mères PTME (Suivi prénatal actif)' }).locator('strong').textContent()).toBe('1');
  await page.getByLabel('Filtrer par statut').selectOption('Transférée');
  await page.getByRole('button', { name: 'Effacer les filtres' }).click();
  await expect.poll(() => compteur(page).textContent()).toBe('3 éléments (exemples)');
});

test('CSV : export téléchargé puis réimporté à l’identique', async () => {
  const page = await posteAvecExemples();
  const [telechargement] = await Promise.all([page.waitForEvent('download'), page.getByRole('button', { name: 'CSV', exact: true }).click()]);
  expect(telechargement.suggestedFilename()).toBe('module1-14-03-2026.csv');
  const chemin = join(dossier, telechargement.suggestedFilename());
  await telechargement.saveAs(chemin);
  const contenu = await readFile(chemin, 'utf8');
  expect(contenu.startsWith('\uFEFFN° cohorte PTME;')).toBe(true);
  expect(contenu.split('\r\n')).toHaveLength(4);
  await expect.poll(() => message(page).textContent()).toMatch(/^3 ligne\(s\) CSV exportée\(s\)\. Fichier « module1-.*\.csv » téléchargé\.$/);

  await page.locator('input[type=file]').setInputFiles(chemin);
  // Aperçu d'abord : rien n'est écrit avant la confirmation.
  const apercu = page.getByRole('dialog', { name: "Aperçu de l'import CSV" });
  await apercu.getByText('Aucun problème trouvé : toutes les lignes peuvent être importées.').waitFor();
  expect(await compteur(page).textContent()).toBe('3 éléments (exemples)');
  await apercu.getByRole('button', { name: 'Importer 3 ligne(s)' }).click();
  await expect.poll(() => message(page).textContent()).toBe('3 ligne(s) importée(s) depuis le fichier CSV.');
  await expect.poll(() => compteur(page).textContent()).toBe('6 éléments');
  // Les indicateurs ne comptent plus que les fiches réelles (importées).
  expect(await page.locator('.kaloma-indicateur', { hasText: 'Total mères ptme' }).locator('strong').textContent()).toBe('3');
  await page.getByLabel(/^Rechercher dans /).fill('PTME-2026-002');
  expect(await lignes(page).count()).toBe(2);
  await page.getByLabel(/^Rechercher dans /).fill('');

  // Guillemets jamais refermés : message, rien d'importé.
  const casse = join(dossier, 'casse.csv');
  await writeFile(casse, 'centre_suivi;quantite\n"Maternité;2\n');
  await page.locator('input[type=file]').setInputFiles(casse);
  await expect.poll(() => message(page).textContent()).toBe("Impossible de lire ce fichier CSV. Vérifiez l'encodage UTF-8 et les colonnes.");
  const uneLigne = join(dossier, 'une-ligne.csv');
  await writeFile(uneLigne, 'centre_suivi;quantite\n');
  await page.locator('input[type=file]').setInputFiles(uneLigne);
  await expect.poll(() => message(page).textContent()).toBe('Le fichier CSV ne contient aucune donnée à importer.');
  await expect.poll(() => compteur(page).textContent()).toBe('6 éléments');
});

test('mémoire de liste par module : recherche, filtre et tri retrouvés au retour dans le module', async () => {
  const page = await posteAvecExemples();
  const navigation = page.getByRole('navigation', { name: 'Navigation principale' });
  await page.getByLabel(/^Rechercher dans /).fill('talangai');
  await page.getByRole('button', { name: /^Terme prévu/ }).click();
  await expect.poll(() => compteur(page).textContent()).toBe('1 élément (exemples)');

  await navigation.getByRole('button', { name: /^Dispensations antirétrovirales/ }).click();
  await page.getByRole('heading', { name: /^Dispensations antirétrovirales/ }).waitFor();
  expect(await page.getByLabel(/^Rechercher dans /).inputValue()).toBe('');
  await expect.poll(() => compteur(page).textContent()).toBe('3 éléments (exemples)');

  await navigation.getByRole('button', { name: /^Dossiers mères/ }).click();
  await page.getByRole('heading', { name: /^Dossiers mères/ }).waitFor();
  expect(await page.getByLabel(/^Rechercher dans /).inputValue()).toBe('talangai');
  expect(await page.getByRole('button', { name: /^Terme prévu/ }).textContent()).toBe('Terme prévu (DPA) [A-Z]');
  await expect.poll(() => compteur(page).textContent()).toBe('1 élément (exemples)');
});
