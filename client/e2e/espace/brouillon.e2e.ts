import { afterAll, beforeAll, expect, test } from 'vitest';
import type { Page } from 'playwright-core';
import { ouvrirNavigateur, servirDist, type ServeurStatique, type Session } from '../outils/navigateur';
import { violationsGraves } from '../accessibilite/axe';
import { module2 } from '../../coeur/catalogue';
import { AUJOURDHUI, champ, compteur, initialiserProprietaire, INSTANT_FIXE, lignes, message, ouvrirModuleDepuisAccueil } from './outils';

// Un brouillon laissé par « Abandonner » peut être celui d'une autre patiente : une nouvelle fiche ne le reprend
// qu'après la question, et « Nouveau formulaire vide » donne le formulaire d'une première fiche.

let serveur: ServeurStatique;
let session: Session;
const erreursPage: string[] = [];

beforeAll(async () => {
  serveur = await servirDist();
  session = await ouvrirNavigateur({ largeur: 1440, hauteur: 900 });
  session.page.on('pageerror', (e) => erreursPage.push(e.message));
  await session.page.clock.install({ time: INSTANT_FIXE });
  await initialiserProprietaire(session.page, serveur.url);
  await ouvrirModuleDepuisAccueil(session.page, /ARV/);
});
afterAll(async () => {
  await session?.fermer();
  await serveur?.fermer();
});

const PATIENTE_A = {
  dossier_patiente: 'PTME-2026-0A',
  protocole_arv: 'TLD (TDF + 3TC + DTG)',
  charge_virale_resultat: 'Élevée (>= 1000 copies/mL)',
  statut: 'Rendez-vous manqué',
  quantite: '30',
  prix_unitaire: '0',
  montant_verse: '0',
  prochain_rdv_arv: '13/04/2026',
};

const question = (page: Page) => page.getByRole('group', { name: /^Reprendre le brouillon/ });

async function remplir(page: Page, valeurs: Record<string, string>) {
  for (const [cle, valeur] of Object.entries(valeurs)) {
    if ((await champ(page, cle).evaluate((e) => e.tagName)) === 'SELECT') await champ(page, cle).selectOption(valeur);
    else await champ(page, cle).fill(valeur);
  }
}

/** Valeur de chaque champ du formulaire, sauf le code automatique. */
async function valeursFormulaire(page: Page): Promise<Record<string, string>> {
  const valeurs: Record<string, string> = {};
  for (const c of module2.champs.slice(1)) valeurs[c.cle] = await champ(page, c.cle).inputValue();
  return valeurs;
}

async function abandonner(page: Page) {
  await page.locator('form.kaloma-formulaire').getByRole('button', { name: 'Annuler', exact: true }).click();
  await page.getByRole('dialog', { name: 'Modifications non enregistrées' }).getByRole('button', { name: 'Abandonner' }).click();
  await compteur(page).waitFor();
}

test('« Abandonner » sur la patiente A, puis « Ajouter » : question datée ; vide, reprise, et une fiche existante sans le brouillon', async () => {
  const page = session.page;
  // Formulaire d'une première fiche, relevé pour comparaison.
  await page.getByRole('button', { name: 'Ajouter Dispensation ARV' }).click();
  await page.getByRole('heading', { name: 'Enregistrer — Dispensation ARV' }).waitFor();
  const premiere = await valeursFormulaire(page);
  expect(premiere).toMatchObject({ date_dispensation: AUJOURDHUI, dossier_patiente: '', protocole_arv: '', charge_virale_resultat: '', statut: '' });

  await remplir(page, PATIENTE_A);
  await abandonner(page);

  // Nouvelle fiche : la question, sans aucun champ ni bouton d'enregistrement tant qu'elle n'a pas de réponse.
  await page.getByRole('button', { name: 'Ajouter Dispensation ARV' }).click();
  await question(page).waitFor();
  // Heure de la dernière frappe ; l'horloge fixée continue d'avancer pendant la saisie.
  expect(await page.locator('#question-brouillon').textContent()).toMatch(new RegExp(`^Reprendre le brouillon du ${AUJOURDHUI} à 10:\\d\\d \\?$`));
  expect(await champ(page, 'dossier_patiente').count()).toBe(0);
  expect(await page.getByRole('button', { name: 'Enregistrer', exact: true }).count()).toBe(0);
  expect(await violationsGraves(page)).toEqual([]);
  if (process.env.KALOMA_CAPTURES) await page.screenshot({ path: `${process.env.KALOMA_CAPTURES}/brouillon-question.png`, fullPage: true });

  // « Nouveau formulaire vide » : exactement le formulaire d'une première fiche.
  await question(page).getByRole('button', { name: 'Nouveau formulaire vide' }).click();
  await champ(page, 'dossier_patiente').waitFor();
  expect(await valeursFormulaire(page)).toEqual(premiere);
  expect(await champ(page, 'code_dispensation').inputValue()).toMatch(/^SUI-2026-\d{4}$/);

  // Rien tapé : le brouillon reste, la question revient ; « Reprendre » rend la saisie de la patiente A.
  await page.locator('form.kaloma-formulaire').getByRole('button', { name: 'Annuler', exact: true }).click();
  await compteur(page).waitFor();
  await page.getByRole('button', { name: 'Ajouter Dispensation ARV' }).click();
  await question(page).getByRole('button', { name: 'Reprendre' }).click();
  expect(await valeursFormulaire(page)).toMatchObject({ ...PATIENTE_A, quantite: '30', prix_unitaire: '0', montant_verse: '0' });
  await page.getByRole('button', { name: 'Enregistrer', exact: true }).click();
  await expect.poll(() => message(page).textContent()).toBe('Enregistrement créé avec succès.');
  await expect.poll(() => compteur(page).textContent()).toBe('1 élément');

  // Brouillon enregistré puis effacé : la fiche suivante s'ouvre sans question.
  await page.getByRole('button', { name: 'Ajouter Dispensation ARV' }).click();
  await champ(page, 'dossier_patiente').waitFor();
  expect(await question(page).count()).toBe(0);
  expect(await valeursFormulaire(page)).toEqual(premiere);

  // Brouillon d'une patiente B laissé, puis modification de la fiche A : ni question ni valeur de B.
  await remplir(page, { dossier_patiente: 'PTME-2026-0B', protocole_arv: 'AZT + 3TC + LPV/r' });
  await abandonner(page);
  await lignes(page).first().getByRole('button', { name: 'Modifier' }).click();
  await page.getByRole('heading', { name: 'Modifier — Dispensation ARV' }).waitFor();
  expect(await question(page).count()).toBe(0);
  expect(await valeursFormulaire(page)).toMatchObject({ dossier_patiente: 'PTME-2026-0A', protocole_arv: 'TLD (TDF + 3TC + DTG)' });
  await page.locator('form.kaloma-formulaire').getByRole('button', { name: 'Annuler', exact: true }).click();
  await compteur(page).waitFor();

  // Le brouillon de B attend toujours sa question, et survit au rechargement de la page.
  await page.reload();
  await page.getByRole('heading', { name: /^Tableau de bord — / }).waitFor();
  await ouvrirModuleDepuisAccueil(page, /ARV/);
  await page.getByRole('button', { name: 'Ajouter Dispensation ARV' }).click();
  await question(page).getByRole('button', { name: 'Reprendre' }).click();
  expect(await champ(page, 'dossier_patiente').inputValue()).toBe('PTME-2026-0B');
  expect(erreursPage).toEqual([]);
});
