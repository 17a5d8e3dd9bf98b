import { afterAll, afterEach, beforeAll, expect, test } from 'vitest';
import { execFileSync } from 'node:child_process';
import { mkdtemp, readFile, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import type { Page } from 'playwright-core';
import { ouvrirNavigateur, servirDist, type ServeurStatique, type Session } from '../outils/navigateur';
import { attendreDemarrage, creerProprietaire } from '../shell/pages';
import { violationsGraves } from '../accessibilite/axe';
import { AUJOURDHUI, ajouterFiche, ecrireCohorte } from './outils';

// Relances du jour et rapport PTME dans le vrai Chromium, sur la vraie IndexedDB, avec la date figée au 13/12/2026.
// Captures de contrôle seulement quand KALOMA_CAPTURES désigne un dossier.

const captures = process.env.KALOMA_CAPTURES;
let serveur: ServeurStatique;
let session: Session;
let dossier: string;
beforeAll(async () => {
  serveur = await servirDist();
  dossier = await mkdtemp(join(tmpdir(), 'kaloma-suivi-'));
});
afterAll(async () => {
  await serveur?.fermer();
  if (dossier) await rm(dossier, { recursive: true, force: true });
});
afterEach(async () => session?.fermer());

async function demarrer(largeur: number, hauteur: number, tactile = false): Promise<Page> {
  session = await ouvrirNavigateur({ largeur, hauteur, tactile });
  const { page } = session;
  await page.clock.setFixedTime(AUJOURDHUI);
  await page.goto(serveur.url);
  await attendreDemarrage(page);
  await creerProprietaire(page);
  await ecrireCohorte(page);
  await page.reload();
  await attendreDemarrage(page);
  return page;
}

async function telecharger(page: Page, bouton: string): Promise<string> {
  const [fichier] = await Promise.all([page.waitForEvent('download'), page.getByRole('button', { name: bouton }).click()]);
  const chemin = join(dossier, fichier.suggestedFilename());
  await fichier.saveAs(chemin);
  return chemin;
}

const pdfEnTexte = (chemin: string) => execFileSync('pdftotext', ['-layout', chemin, '-'], { encoding: 'utf8' });

test('la sage-femme voit les relances du jour, filtre, ouvre la fiche et imprime la liste', async () => {
  const page = await demarrer(1440, 900);
  const carte = page.getByRole('button', { name: /Relances du jour/ });
  await expect.poll(() => carte.textContent()).toContain('19');
  if (captures) await page.screenshot({ path: `${captures}/bureau-accueil.png` });
  await carte.click();
  await page.getByRole('heading', { name: 'Relances du 13/12/2026' }).waitFor();
  const lignes = page.getByRole('list', { name: 'Relances du jour' }).getByRole('listitem');
  await expect.poll(() => lignes.count()).toBe(19);
  await expect.poll(() => lignes.first().textContent()).toContain('PTME-2026-111');
  // ARV jamais remis : en retard, pas « perdue de vue » (réservé aux rendez-vous manqués).
  expect(await lignes.first().textContent()).toContain('En retard · 280 j');

  // Filtre par niveau : les deux échéances à venir seules, puis retour à tous les niveaux.
  await page.getByRole('group', { name: 'Filtrer par niveau' }).getByRole('button', { name: /^À faire/ }).click();
  await expect.poll(() => lignes.count()).toBe(2);
  await page.getByRole('group', { name: 'Filtrer par niveau' }).getByRole('button', { name: 'Tous les niveaux' }).click();
  await expect.poll(() => lignes.count()).toBe(19);
  if (captures) await page.screenshot({ path: `${captures}/bureau-relances.png`, fullPage: true });
  expect(await violationsGraves(page)).toEqual([]);

  await page.getByRole('button', { name: /^Renouvellement ARV en retard/ }).click();
  await expect.poll(() => lignes.count()).toBe(3);
  expect(await lignes.nth(0).textContent()).toContain('Lien non reconnu');

  // Le seuil « perdue de vue » est un réglage gardé dans la base : à 30 jours, le retard de 28 jours redevient « en retard ».
  await page.getByLabel('Perdue de vue à partir de (jours de retard)').selectOption('30');
  await page.getByText('Relances : « perdue de vue » à partir de 30 jours de retard.').waitFor();
  await expect.poll(() => lignes.nth(0).textContent()).toContain('En retard · 28 j');
  await page.getByLabel('Perdue de vue à partir de (jours de retard)').selectOption('28');
  await expect.poll(() => lignes.nth(0).textContent()).toContain('Perdue de vue · 28 j');

  // Le PDF A4 de la liste filtrée pour l'équipe communautaire.
  const pdf = await telecharger(page, 'Imprimer la liste (PDF A4)');
  const texte = pdfEnTexte(pdf);
  expect(texte.toUpperCase()).toContain('LISTE DE RELANCES DU 13/12/2026 — RENOUVELLEMENT ARV EN RETARD');
  for (const code of ['PTME-2026-999', 'PTME-2026-103', 'PTME-2026-101']) expect(texte).toContain(code);
  expect(texte).not.toContain('PTME-2026-102');
  if (captures) execFileSync('pdftoppm', ['-png', '-r', '60', '-f', '1', '-l', '1', pdf, `${captures}/pdf-relances`]);

  // Ouvrir la fiche : l'espace du module s'ouvre sur la fiche, le retour ramène à la liste de relances.
  await page.getByRole('button', { name: /^Ouvrir SUI-3/ }).click();
  await page.getByRole('heading', { name: 'Fiche Dispensation ARV — SUI-3' }).waitFor();
  expect(await page.locator('.kaloma-contenu').textContent()).toContain('ptme-2026-103 (relance)');
  if (captures) await page.screenshot({ path: `${captures}/bureau-fiche-ouverte.png` });
  await page.getByRole('button', { name: 'Retour à la liste' }).click();
  await page.getByRole('navigation', { name: 'Navigation principale' }).getByRole('button', { name: 'Relances', exact: true }).click();
  await page.getByRole('heading', { name: 'Relances du 13/12/2026' }).waitFor();
});

test('le superviseur obtient la cascade du mois, chaque chiffre relié à ses fiches, et les exports', async () => {
  const page = await demarrer(1440, 900);
  await page.getByRole('navigation', { name: 'Navigation principale' }).getByRole('button', { name: 'Rapport PTME' }).click();
  await page.getByRole('heading', { name: 'Cascade PTME — novembre 2026' }).waitFor();
  const valeurs = async () =>
    page.locator('.kaloma-suivi-cascade tbody tr:not(.kaloma-suivi-detail)').evaluateAll((rangs) => rangs.map((r) => [...r.querySelectorAll('td')].map((c) => c.textContent?.trim())));
  await expect.poll(valeurs).toEqual([
    ['3', '—', '—'],
    ['2', '3', '67 %'],
    ['1', '2', '50 %'],
    ['0', '1', '0 %'],
    ['1', '—', '—'],
    ['1', '1', '100 %'],
    ['0', '1', '0 %'],
    ['1', '2', '50 %'],
    ['1', '1', '100 %'],
    ['1', '1', '100 %'],
    ['1', '1', '100 %'],
    ['0', '—', '—'],
    ['0', '—', '—'],
  ]);
  await page.getByRole('button', { name: '3 : voir les fiches (Femmes inscrites en cohorte PTME)' }).click();
  const fiches = page.getByRole('list', { name: 'Fiches : Femmes inscrites en cohorte PTME' });
  expect((await fiches.textContent()) ?? '').toMatch(/PTME-2026-101.*PTME-2026-102.*PTME-2026-104/);
  if (captures) await page.screenshot({ path: `${captures}/bureau-rapport.png`, fullPage: true });
  expect(await violationsGraves(page)).toEqual([]);

  // Trimestre : le tableau suit le choix de période.
  await page.getByLabel('Type de période').selectOption('trimestre');
  await page.getByRole('heading', { name: 'Cascade PTME — 4e trimestre 2026' }).waitFor();
  await expect.poll(async () => (await valeurs())[1]).toEqual(['3', '4', '75 %']);
  await page.getByLabel('Type de période').selectOption('mois');
  await page.getByRole('heading', { name: 'Cascade PTME — octobre 2026' }).waitFor();
  await page.getByLabel('Mois', { exact: true }).selectOption('11');

  const pdf = await telecharger(page, 'Exporter PDF');
  const texte = pdfEnTexte(pdf);
  expect(texte.toUpperCase()).toContain('CASCADE PTME — NOVEMBRE 2026');
  expect(texte).toMatch(/Femmes inscrites sous ARV\s+2\s+3\s+femmes inscrites\s+67 %/);
  if (captures) execFileSync('pdftoppm', ['-png', '-r', '60', '-f', '1', '-l', '1', pdf, `${captures}/pdf-cascade`]);

  const csv = await readFile(await telecharger(page, 'Exporter CSV'), 'utf8');
  expect(csv.split('\r\n')[2]).toBe('202611;Femmes inscrites sous ARV;2;3;femmes inscrites;67;PTME-2026-101 PTME-2026-102');

  // Sans réglages du district : rien n'est écrit, le message le dit.
  await page.getByRole('button', { name: 'Fichier district (JSON)' }).click();
  await page.getByText("Export impossible : l'unité d'organisation du site n'est pas réglée").waitFor();

  // Qualité des données : les trois liens non reconnus de la cohorte ; une ligne ouvre sa fiche.
  const qualite = page.getByRole('region', { name: 'Qualité des données' });
  await qualite.getByRole('heading', { name: 'Qualité des données (3)' }).waitFor();
  await qualite.getByRole('button', { name: 'ARV & Bilans · SUI-9' }).click();
  await page.getByRole('heading', { name: 'Fiche Dispensation ARV — SUI-9' }).waitFor();
});

test('téléphone : relances et rapport lisibles sans défilement horizontal', async () => {
  const page = await demarrer(390, 844, true);
  await page.getByRole('button', { name: /Relances du jour/ }).click();
  await page.getByRole('heading', { name: 'Relances du 13/12/2026' }).waitFor();
  await expect.poll(() => page.getByRole('list', { name: 'Relances du jour' }).getByRole('listitem').count()).toBe(19);
  expect(await page.evaluate(() => document.documentElement.scrollWidth <= window.innerWidth)).toBe(true);
  if (captures) await page.screenshot({ path: `${captures}/telephone-relances.png`, fullPage: true });
  await page.getByRole('button', { name: 'Menu principal' }).click();
  await page.getByRole('navigation', { name: 'Menu principal' }).getByRole('button', { name: 'Rapport PTME' }).click();
  await page.getByRole('heading', { name: 'Cascade PTME — novembre 2026' }).waitFor();
  expect(await page.evaluate(() => document.documentElement.scrollWidth <= window.innerWidth)).toBe(true);
  if (captures) await page.screenshot({ path: `${captures}/telephone-rapport.png`, fullPage: true });
  expect(await violationsGraves(page)).toEqual([]);
});

test('réglages du district dans les paramètres, puis fichier JSON de la période prêt pour l’import', async () => {
  const page = await demarrer(1440, 900);
  await page.getByRole('button', { name: 'Paramètres', exact: true }).click();
  await page.getByRole('heading', { name: 'Export district (DHIS2)' }).waitFor();
  await page.getByLabel("Unité d'organisation (site)").fill('DiszpKrYNg8');
  const element = page.getByLabel('Élément de données — Femmes inscrites en cohorte PTME', { exact: true });
  await element.fill('abc');
  await page.getByRole('button', { name: "Enregistrer les réglages de l'export" }).click();
  await page.getByText("« abc » n'est pas un identifiant valide").waitFor();
  await element.fill('fbfJHSPpUQD');
  // Un dénominateur sur la case d'un autre chiffre : refusé, il serait envoyé deux fois.
  const denominateur = page.getByLabel('Élément de données — Femmes inscrites sous ARV (dénominateur)');
  await denominateur.fill('fbfJHSPpUQD');
  await page.getByRole('button', { name: "Enregistrer les réglages de l'export" }).click();
  await page.getByText('« fbfJHSPpUQD » est relié à deux chiffres (Femmes inscrites en cohorte PTME et Femmes inscrites sous ARV (dénominateur))').waitFor();
  await denominateur.fill('');
  await page.getByLabel('Élément de données — Femmes inscrites sous ARV', { exact: true }).fill('cYeuwXTCPkU');
  await page.getByLabel('Combinaison de catégories — Femmes inscrites sous ARV', { exact: true }).fill('Prlt0C1RF0s');
  await page.getByRole('button', { name: "Enregistrer les réglages de l'export" }).click();
  await page.getByText("Réglages de l'export district enregistrés (2 étape(s) reliée(s)).").waitFor();
  if (captures) await page.locator('#parametres-export-district').screenshot({ path: `${captures}/bureau-parametres-district.png` });
  expect(await violationsGraves(page)).toEqual([]);

  await page.getByRole('navigation', { name: 'Navigation principale' }).getByRole('button', { name: 'Rapport PTME' }).click();
  await page.getByRole('heading', { name: 'Cascade PTME — novembre 2026' }).waitFor();
  // La case de l'écran inclut les exemples dans le tableau, jamais dans le fichier du district.
  await page.getByLabel("Inclure les fiches d'exemple").check();
  await expect.poll(async () => page.locator('.kaloma-suivi-cascade tbody tr').first().locator('td').first().textContent()).toBe('4');
  await page.getByLabel('Marquer complet (période terminée et vérifiée)').check();
  const json = JSON.parse(await readFile(await telecharger(page, 'Fichier district (JSON)'), 'utf8'));
  expect(json).toEqual({
    completeDate: '2026-12-13',
    period: '202611',
    orgUnit: 'DiszpKrYNg8',
    dataValues: [
      { dataElement: 'fbfJHSPpUQD', value: '3' },
      { dataElement: 'cYeuwXTCPkU', categoryOptionCombo: 'Prlt0C1RF0s', value: '2' },
    ],
  });
  // Les onze étapes sans identifiant sont nommées, jamais envoyées.
  const alerte = page.getByRole('alert').filter({ hasText: 'non exporté' });
  await alerte.getByText("11 chiffre(s) non exporté(s), faute d'élément de données relié :").waitFor();
  expect(await alerte.getByRole('listitem').count()).toBe(11);
  const csv = await readFile(await telecharger(page, 'Fichier district (CSV)'), 'utf8');
  expect(csv.split('\r\n')[1]).toBe('"fbfJHSPpUQD","202611","DiszpKrYNg8","","","3","","",""');
  // Second envoi de la même période : rien n'a changé depuis le premier.
  await page.getByText(/Chiffres identiques à l'envoi précédent\./).waitFor();
  await page.getByText('novembre 2026 : envoyée au district (district-valeurs-202611.csv), chiffres inchangés depuis.').waitFor();

  // Le mois en cours : refusé tant que « période en cours » n'est pas cochée, et jamais marqué complet.
  await page.getByLabel('Mois', { exact: true }).selectOption('12');
  await page.getByRole('heading', { name: 'Cascade PTME — décembre 2026' }).waitFor();
  await page.getByRole('button', { name: 'Fichier district (JSON)' }).click();
  await page.getByText("Export impossible : la période décembre 2026 n'est pas terminée, elle ne peut pas être marquée complète.").waitFor();
  await page.getByLabel('Marquer complet (période terminée et vérifiée)').uncheck();
  await page.getByRole('button', { name: 'Fichier district (JSON)' }).click();
  await page.getByText(/Export refusé : la période décembre 2026 n'est pas terminée/).waitFor();
  await page.getByLabel('Période en cours : envoyer des chiffres provisoires').check();
  const provisoire = JSON.parse(await readFile(await telecharger(page, 'Fichier district (JSON)'), 'utf8'));
  expect(provisoire.period).toBe('202612');
  expect('completeDate' in provisoire).toBe(false);

  // Un résultat de charge virale de novembre saisi après l'envoi : le rapport dit ce qui a changé et marque la période.
  await ajouterFiche(page, 'suivi_arv_grossesse', {
    id: 'tard-1',
    code_dispensation: 'SUI-TARD',
    dossier_patiente: 'PTME-2026-104',
    date_dispensation: '20/11/2026',
    prochain_rdv_arv: '20/02/2027',
    charge_virale_resultat: 'Indétectable (< 50 copies/mL)',
  });
  await page.reload();
  await attendreDemarrage(page);
  await page.getByRole('navigation', { name: 'Navigation principale' }).getByRole('button', { name: 'Rapport PTME' }).click();
  await page.getByRole('heading', { name: 'Cascade PTME — novembre 2026' }).waitFor();
  const etat = page.getByRole('status').filter({ hasText: "depuis l'envoi du 13/12/2026" });
  await etat.getByText(/novembre 2026 : 3 chiffres modifiés depuis l'envoi du 13\/12\/2026/).waitFor();
  expect(await etat.getByRole('listitem').allTextContents()).toEqual([
    'Femmes inscrites sous ARV : 2 sur 3 → 3 sur 3',
    'Femmes sous ARV avec un résultat de charge virale : 1 sur 2 → 2 sur 3',
    'Charge virale supprimée (< 1000 copies/mL) : 0 sur 1 → 1 sur 2',
  ]);
  const envoyees = page.getByRole('list', { name: 'Périodes envoyées au district' });
  await expect.poll(() => envoyees.getByRole('listitem').allTextContents()).toEqual(['décembre 2026 inchangée', "novembre 2026 modifié depuis l'envoi du 13/12/2026"]);
  expect(await page.locator('.kaloma-suivi-cascade .kaloma-suivi-modifie').count()).toBe(3);
  if (captures) await page.screenshot({ path: `${captures}/bureau-rapport-modifie.png`, fullPage: true });
  expect(await violationsGraves(page)).toEqual([]);
});
