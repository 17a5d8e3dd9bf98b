// Deux installations (deux profils Chromium séparés) échangent des paquets par de vrais fichiers
// et arbitrent un conflit dans le dialogue.
import { mkdtemp, readFile, rm, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import type { Page } from 'playwright-core';
import { afterAll, beforeAll, expect, test } from 'vitest';
import { module1 } from '../../coeur/catalogue';
import { ouvrirNavigateur, servirDist, type ServeurStatique, type Session } from '../outils/navigateur';
import { champ, initialiserProprietaire, lignes, message } from '../espace/outils';
import { violationsGraves } from '../accessibilite/axe';

// Captures de contrôle seulement quand KALOMA_CAPTURES désigne un dossier.
const captures = process.env.KALOMA_CAPTURES;
let serveur: ServeurStatique;
let posteA: Session;
let posteB: Session;
let dossier: string;
const erreursPage: string[] = [];

beforeAll(async () => {
  serveur = await servirDist();
  dossier = await mkdtemp(join(tmpdir(), 'kaloma-paquets-'));
  posteA = await ouvrirNavigateur();
  posteB = await ouvrirNavigateur();
  for (const s of [posteA, posteB]) {
    s.page.on('pageerror', (e) => erreursPage.push(e.message));
    await initialiserProprietaire(s.page, serveur.url);
  }
});
afterAll(async () => {
  await posteA?.fermer();
  await posteB?.fermer();
  await serveur?.fermer();
  if (dossier) await rm(dossier, { recursive: true, force: true });
});

const ligneMessage = (page: Page) => page.locator('.kaloma-ecran [role="status"] span').first();

async function allerEquipe(page: Page): Promise<void> {
  await page.locator('.kaloma-barre-laterale').getByRole('button', { name: 'Équipe' }).click();
  await page.getByRole('button', { name: 'Exporter paquet sync (.json)' }).waitFor();
}

/** Export depuis l'écran équipe : le téléchargement est enregistré dans un vrai fichier. */
async function exporter(page: Page, nom: string): Promise<string> {
  await allerEquipe(page);
  const telechargement = page.waitForEvent('download');
  await page.getByRole('button', { name: 'Exporter paquet sync (.json)' }).click();
  const fichier = await telechargement;
  expect(fichier.suggestedFilename()).toMatch(/^sync-ptm-\d+\.json$/);
  const chemin = join(dossier, nom);
  await fichier.saveAs(chemin);
  return chemin;
}

async function importer(page: Page, chemin: string): Promise<string> {
  await allerEquipe(page);
  // Le message précédent est refermé : on attend celui de cet import.
  const fermer = page.locator('.kaloma-ecran [role="status"]').getByRole('button', { name: 'Fermer' });
  if (await fermer.count()) await fermer.click();
  const choix = page.waitForEvent('filechooser');
  await page.getByRole('button', { name: 'Importer paquet sync (.json)' }).click();
  await (await choix).setFiles(chemin);
  await expect.poll(() => ligneMessage(page).textContent()).toMatch(/^Synchronisation : \d|^Fichier de synchronisation invalide\.$/);
  return (await ligneMessage(page).textContent()) ?? '';
}

/**
 * Les fiches d'exemple ne passent jamais d'un poste à l'autre : le paquet du poste A est réécrit comme
 * s'il portait des fiches saisies pour de vrai, pour éprouver ajouts, suppressions et conflits.
 */
async function commeFichesReelles(chemin: string): Promise<string> {
  const paquet = JSON.parse(await readFile(chemin, 'utf8')) as { tables: Record<string, Record<string, unknown>[]> };
  for (const fiches of Object.values(paquet.tables)) for (const f of fiches) f.est_exemple = false;
  const reel = chemin.replace(/\.json$/, '-reel.json');
  await writeFile(reel, JSON.stringify(paquet));
  return reel;
}

/** Le paquet réduit à une fiche : chez A, les autres sont encore des exemples et le resteraient. */
async function seulementLaFiche(chemin: string, id: string): Promise<string> {
  const paquet = JSON.parse(await readFile(chemin, 'utf8')) as { tables: Record<string, { id: string }[]> };
  for (const [table, fiches] of Object.entries(paquet.tables)) paquet.tables[table] = fiches.filter((f) => f.id === id);
  const reduit = chemin.replace(/\.json$/, '-une-fiche.json');
  await writeFile(reduit, JSON.stringify(paquet));
  return reduit;
}

async function changerStatut(page: Page, code: string, statut: string): Promise<void> {
  await lignes(page).filter({ hasText: code }).getByRole('button', { name: 'Modifier' }).click();
  await champ(page, 'statut').selectOption(statut);
  await page.getByRole('button', { name: 'Mettre à jour' }).click();
  await expect.poll(() => message(page).textContent()).toBe('Modifications enregistrées.');
}

async function ouvrirDossiersMeres(page: Page): Promise<void> {
  await page.locator('.kaloma-barre-laterale').getByRole('button', { name: module1.nom }).click();
  await page.locator('.kaloma-espace-compteur').waitFor();
}

test('deux postes : paquets par fichiers, suppression propagée, conflit arbitré dans le dialogue', async () => {
  const a = posteA.page;
  const b = posteB.page;
  const exemple = module1.exemples[0];
  const code = String(exemple.code_patiente);
  const supprime = String(module1.exemples[2].code_patiente);

  // Poste A : exemples, premier paquet vers B.
  await a.getByRole('button', { name: 'Charger des exemples (5 modules)' }).click();
  await a.getByRole('button', { name: 'Charger des exemples (5 modules)' }).waitFor({ state: 'detached' });
  const p1 = await exporter(a, 'p1.json');
  expect(await ligneMessage(a).textContent()).toMatch(/^Paquet de synchronisation exporté \(incluant 0 suppression\(s\)\)\. Fichier « sync-ptm-\d+\.json » téléchargé\.$/);
  const contenu = JSON.parse(await readFile(p1, 'utf8'));
  expect(Object.keys(contenu)).toEqual(['version_format', 'appareil_emetteur', 'genere_le', 'tables', 'tombstones']);
  // Tel quel, le paquet d'exemples n'ajoute rien chez B.
  expect(await importer(b, p1)).toBe('Synchronisation : 0 ajouté(s), 0 mis à jour, 0 supprimé(s), 0 conflit(s) à arbitrer.');
  expect(await importer(b, await commeFichesReelles(p1))).toBe('Synchronisation : 15 ajouté(s), 0 mis à jour, 0 supprimé(s), 0 conflit(s) à arbitrer.');
  // Un fichier qui n'est pas un paquet ne change rien.
  const faux = join(dossier, 'faux.json');
  await writeFile(faux, '{"tables": {"dossiers_meres_ptme": [{"id": 3}]}}');
  expect(await importer(b, faux)).toBe('Fichier de synchronisation invalide.');

  // Les deux postes modifient la même fiche ; A supprime aussi une autre fiche.
  await ouvrirDossiersMeres(a);
  await changerStatut(a, code, 'Transférée');
  await a.getByRole('checkbox', { name: `Sélectionner ${supprime}` }).check();
  await a.getByRole('button', { name: 'Supprimer (1)' }).click();
  await a.getByRole('dialog', { name: 'Confirmer la suppression' }).getByRole('button', { name: 'Confirmer la suppression' }).click();
  await expect.poll(() => message(a).textContent()).toBe('1 élément(s) supprimé(s) définitivement.');
  await ouvrirDossiersMeres(b);
  await changerStatut(b, code, 'À relancer');

  // A → B : la suppression passe, la fiche modifiée des deux côtés devient un conflit.
  const p2 = await exporter(a, 'p2.json');
  expect(await ligneMessage(a).textContent()).toContain('(incluant 1 suppression(s))');
  const p2Reel = await commeFichesReelles(p2);
  expect(await importer(b, p2Reel)).toBe('Synchronisation : 0 ajouté(s), 0 mis à jour, 1 supprimé(s), 1 conflit(s) à arbitrer.');
  const dialogue = b.getByRole('dialog', { name: 'Conflit de synchronisation (1 restant)' });
  await dialogue.waitFor();
  expect(await dialogue.locator('.kaloma-conflit-module').textContent()).toBe(
    `Module : ${module1.nom} · Fiche ex-module1-1 · Conflit paquet local (.json)`,
  );
  expect(await dialogue.locator('thead th').allTextContents()).toEqual(['Champ', 'Ma version locale (v2)', 'Version distante / Maître (v2)']);
  const differentes = dialogue.locator('tbody tr[data-differe="1"]');
  expect(await differentes.count()).toBe(1);
  expect(await differentes.locator('th, td').allTextContents()).toEqual(['Statut cohorte', 'À relancer', 'Transférée']);
  if (captures) await b.screenshot({ path: join(captures, 'dialogue-conflit.png') });
  expect(await violationsGraves(b)).toEqual([]);

  // Le retour global reporte tout sans rien appliquer et reste sur l'écran ; un nouvel import ramène le conflit.
  await b.evaluate(() => {
    window.__kalomaBackHandled = false;
    window.dispatchEvent(new Event('kaloma-back'));
  });
  await dialogue.waitFor({ state: 'detached' });
  await b.getByRole('button', { name: 'Importer paquet sync (.json)' }).waitFor();
  expect(await importer(b, p2Reel)).toBe('Synchronisation : 0 ajouté(s), 0 mis à jour, 0 supprimé(s), 1 conflit(s) à arbitrer.');
  await dialogue.waitFor();

  // B garde sa version : elle repart vers A avec une version au-dessus des deux.
  await dialogue.getByRole('button', { name: 'Garder ma version locale' }).click();
  await dialogue.waitFor({ state: 'detached' });
  await expect.poll(() => b.locator('.kaloma-message-flottant span').textContent()).toBe(
    'Conflit résolu sur ex-module1 (version locale conservée).',
  );
  // Le message flottant couvre le bas de l'écran équipe, où sont les boutons des paquets : on le ferme.
  if (captures) await b.screenshot({ path: join(captures, 'equipe-apres-conflit.png') });
  await b.locator('.kaloma-message-flottant').getByRole('button', { name: 'Fermer' }).click();
  expect(await importer(b, p2Reel)).toBe('Synchronisation : 0 ajouté(s), 0 mis à jour, 0 supprimé(s), 0 conflit(s) à arbitrer.');
  const p3 = await exporter(b, 'p3.json');
  expect(await importer(a, await seulementLaFiche(p3, 'ex-module1-1'))).toBe('Synchronisation : 0 ajouté(s), 1 mis à jour, 0 supprimé(s), 0 conflit(s) à arbitrer.');
  await ouvrirDossiersMeres(a);
  expect(await lignes(a).filter({ hasText: code }).textContent()).toContain('À relancer');
  expect(await lignes(a).count()).toBe(2);
  expect(erreursPage).toEqual([]);
});
