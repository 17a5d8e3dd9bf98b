import { afterAll, beforeAll, expect, test } from 'vitest';
import type { Page } from 'playwright-core';
import { ouvrirNavigateur, servirDist, type ServeurStatique, type Session } from '../outils/navigateur';
import { violationsGraves } from '../accessibilite/axe';
import { champ, conteneurChamp, initialiserProprietaire, ouvrirModuleDepuisAccueil } from './outils';

// Faits posés par le formulaire, toujours modifiables et signalés : statut de travail d'une nouvelle fiche, date de
// naissance reprise de l'accouchement lié ; dates impossibles signalées sans bloquer.

let serveur: ServeurStatique;
let session: Session;
const erreursPage: string[] = [];
const captures = process.env.KALOMA_CAPTURES;

beforeAll(async () => {
  serveur = await servirDist();
  session = await ouvrirNavigateur({ largeur: 1440, hauteur: 900 });
  session.page.on('pageerror', (e) => erreursPage.push(e.message));
  // Après les exemples (naissances d'octobre et novembre 2026).
  await session.page.clock.install({ time: new Date(2026, 11, 14, 10, 0, 0) });
  await initialiserProprietaire(session.page, serveur.url);
  const exemples = session.page.getByRole('button', { name: 'Charger des exemples (5 modules)' });
  await exemples.click();
  await exemples.waitFor({ state: 'detached' });
});
afterAll(async () => {
  await session?.fermer();
  await serveur?.fermer();
});

const note = (page: Page, cle: string) => conteneurChamp(page, cle).locator('.kaloma-note-champ');
const avertissement = (page: Page, cle: string) => conteneurChamp(page, cle).locator('.kaloma-avertissement');

async function nouvelleFiche(page: Page, module: RegExp, objet: string) {
  await page.getByRole('button', { name: /Accueil/ }).first().click();
  await page.getByRole('heading', { name: /^Tableau de bord — / }).waitFor();
  await ouvrirModuleDepuisAccueil(page, module);
  await page.getByRole('button', { name: `Ajouter ${objet}` }).click();
  await page.getByRole('heading', { name: `Enregistrer — ${objet}` }).waitFor();
}

async function quitterSansEnregistrer(page: Page) {
  await page.locator('form.kaloma-formulaire').getByRole('button', { name: 'Annuler', exact: true }).click();
  await page.getByRole('dialog', { name: 'Modifications non enregistrées' }).getByRole('button', { name: 'Abandonner' }).click();
  await page.locator('.kaloma-espace-compteur').waitFor();
}

test.each([
  [/Dossiers mères/, 'Dossier mère', 'Suivi prénatal actif', 'Sous ARV stabilisée'],
  [/Accompagnement psychosocial/, 'Visite accompagnement', 'Rétention active', null],
])('statut de travail posé d’office (%s) : signalé jusqu’à ce qu’un statut soit choisi', async (module, objet, preset, autre) => {
  const page = session.page;
  await nouvelleFiche(page, module, objet);
  expect(await champ(page, 'statut').inputValue()).toBe(preset);
  expect(await note(page, 'statut').textContent()).toBe('Statut de travail proposé : à vérifier');
  expect(await champ(page, 'statut').getAttribute('aria-describedby')).toBe('champ-statut-indication champ-statut-note');
  expect(await violationsGraves(page)).toEqual([]);
  if (captures) await page.screenshot({ path: `${captures}/statut-travail-${objet.replace(/\s/g, '-')}.png`, fullPage: true });
  const choisi = autre ?? ((await champ(page, 'statut').locator('option').allTextContents()).find((o) => o !== preset) as string);
  await champ(page, 'statut').selectOption(choisi);
  await note(page, 'statut').waitFor({ state: 'detached' });
  // Revenir au statut proposé est un choix : plus de signalement.
  await champ(page, 'statut').selectOption(preset);
  expect(await note(page, 'statut').count()).toBe(0);
  await quitterSansEnregistrer(page);
  // Une fiche existante n'a pas de statut « proposé ».
  await page.getByRole('button', { name: 'Modifier' }).first().click();
  await page.getByRole('heading', { name: `Modifier — ${objet}` }).waitFor();
  expect(await note(page, 'statut').count()).toBe(0);
  await page.locator('form.kaloma-formulaire').getByRole('button', { name: 'Annuler', exact: true }).click();
});

test('examen d’enfant : date de naissance reprise de l’accouchement lié, jamais une date tapée ; dates du résultat signalées', async () => {
  const page = session.page;
  await nouvelleFiche(page, /Dépistage précoce/, 'Examen PCR enfant');
  expect(await champ(page, 'date_naissance_enfant').inputValue()).toBe('');
  // N° accouchement porté.
  await champ(page, 'identifiant_nourrisson').fill('NAIS-PTM-001 (6 sem.)');
  await expect.poll(() => champ(page, 'date_naissance_enfant').inputValue()).toBe('12/10/2026');
  expect(await note(page, 'date_naissance_enfant').textContent()).toBe("Reprise de l'accouchement lié NAIS-PTM-001 : à vérifier");
  // Code de la mère : sa naissance la plus récente au jour du prélèvement ; la proposition suit le lien.
  await champ(page, 'identifiant_nourrisson').fill('Enfant de PTME-2026-005');
  await expect.poll(() => champ(page, 'date_naissance_enfant').inputValue()).toBe('05/11/2026');
  expect(await note(page, 'date_naissance_enfant').textContent()).toBe("Reprise de l'accouchement lié NAIS-PTM-003 : à vérifier");
  // Lien inconnu : la proposition est retirée.
  await champ(page, 'identifiant_nourrisson').fill('Enfant de PTME-2099-999');
  await expect.poll(() => champ(page, 'date_naissance_enfant').inputValue()).toBe('');
  expect(await note(page, 'date_naissance_enfant').count()).toBe(0);
  // Une date tapée reste, quel que soit le lien.
  await champ(page, 'date_naissance_enfant').fill('01/11/2026');
  await champ(page, 'identifiant_nourrisson').fill('NAIS-PTM-001');
  expect(await champ(page, 'date_naissance_enfant').inputValue()).toBe('01/11/2026');
  expect(await note(page, 'date_naissance_enfant').count()).toBe(0);

  // Résultat daté alors qu'il est attendu du laboratoire, puis avant le prélèvement.
  await champ(page, 'statut').selectOption('En attente résultat labo');
  await champ(page, 'date_resultat').fill('13/12/2026');
  await expect.poll(() => avertissement(page, 'date_resultat').textContent()).toBe(
    'Date saisie alors que « Résultat & décision » est « En attente résultat labo » : vérifiez la saisie.',
  );
  await champ(page, 'date_prelevement').fill('14/12/2026');
  await champ(page, 'statut').selectOption('Indéterminé — à refaire');
  await expect.poll(() => avertissement(page, 'date_resultat').textContent()).toBe('Date antérieure à « Date prélèvement » (14/12/2026) : vérifiez la saisie.');
  expect(await violationsGraves(page)).toEqual([]);
  if (captures) await page.screenshot({ path: `${captures}/examen-enfant-liens-dates.png`, fullPage: true });
  await quitterSansEnregistrer(page);
});

test('accouchement : naissance plus de 10 mois avant l’inclusion de la mère liée signalée, seulement si le dossier est retrouvé', async () => {
  const page = session.page;
  await nouvelleFiche(page, /Accouchements/, 'Accouchement PTME');
  await champ(page, 'date_accouchement').fill('01/01/2025');
  await champ(page, 'dossier_mere').fill('PTME-2026-002 — Patiente B.K.');
  await expect.poll(() => avertissement(page, 'date_accouchement').textContent()).toBe(
    "Plus de 10 mois avant l'inclusion de la mère (22/08/2026) : vérifiez la saisie.",
  );
  if (captures) await page.screenshot({ path: `${captures}/accouchement-inclusion-mere.png`, fullPage: true });
  // Dossier introuvable ou naissance dans les 10 mois : rien.
  await champ(page, 'dossier_mere').fill('PTME-2099-001');
  await avertissement(page, 'date_accouchement').waitFor({ state: 'detached' });
  await champ(page, 'dossier_mere').fill('PTME-2026-002');
  await avertissement(page, 'date_accouchement').waitFor();
  await champ(page, 'date_accouchement').fill('22/10/2025');
  await avertissement(page, 'date_accouchement').waitFor({ state: 'detached' });
  // Nouvelles issues au choix.
  expect(await champ(page, 'statut').locator('option').allTextContents()).toEqual(expect.arrayContaining(['Mort-né', 'Décès néonatal', 'Refusée par la famille']));
  await quitterSansEnregistrer(page);
  expect(erreursPage).toEqual([]);
});
