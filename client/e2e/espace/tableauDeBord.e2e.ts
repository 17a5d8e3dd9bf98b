import { afterAll, beforeAll, expect, test } from 'vitest';
import { ouvrirNavigateur, servirDist, type ServeurStatique, type Session } from '../outils/navigateur';
import { champ, initialiserProprietaire, message, ouvrirModuleDepuisAccueil, INSTANT_FIXE } from './outils';

// Les comptages et les relances du tableau de bord viennent des listes gardées par la page (tables lues une fois) :
// une fiche enregistrée puis un retour aussitôt au tableau de bord s'y voient, sans recharger la page.

let serveur: ServeurStatique;
let session: Session;

beforeAll(async () => {
  serveur = await servirDist();
  session = await ouvrirNavigateur({ largeur: 1440, hauteur: 900 });
  await session.page.clock.install({ time: INSTANT_FIXE });
  await initialiserProprietaire(session.page, serveur.url);
});
afterAll(async () => {
  await session?.fermer();
  await serveur?.fermer();
});

const badgeMeres = () => session.page.locator('.kaloma-acces-module', { hasText: /Dossiers mères/ }).locator('.kaloma-badge');
const relances = () => session.page.locator('.kaloma-accueil-relances .kaloma-indicateur-valeur');

test('fiche enregistrée, retour aussitôt au tableau de bord : compte et relances à jour', async () => {
  const { page } = session;
  await expect.poll(() => badgeMeres().textContent()).toBe('0');
  await expect.poll(() => relances().textContent()).toBe('0');

  await ouvrirModuleDepuisAccueil(page, /Dossiers mères/);
  await page.getByRole('button', { name: 'Ajouter Dossier mère' }).click();
  await champ(page, 'terme_prevu').fill('18/12/2026');
  await champ(page, 'stade_clinique').selectOption('Stade 2 — Modéré');
  await champ(page, 'centre_suivi').fill('CSI Maternité Talangaï');
  await champ(page, 'identifiant_anonymise').fill('Patiente A.B. (25 ans)');
  await champ(page, 'quantite').fill('4');
  await champ(page, 'prix_unitaire').fill('2500');
  await champ(page, 'montant_verse').fill('0');
  await champ(page, 'statut').selectOption('À relancer');
  await page.getByRole('button', { name: 'Enregistrer', exact: true }).click();
  await expect.poll(() => message(page).textContent()).toBe('Enregistrement créé avec succès.');

  await page.getByRole('navigation', { name: 'Navigation principale' }).getByRole('button', { name: /Accueil/ }).first().click();
  await page.getByRole('heading', { name: /^Tableau de bord — / }).waitFor();
  await expect.poll(() => badgeMeres().textContent()).toBe('1');
  await expect.poll(() => relances().textContent()).toBe('1');
});
