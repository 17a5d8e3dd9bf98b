import { afterAll, beforeAll, expect, test } from 'vitest';
import { ouvrirNavigateur, servirDist, type ServeurStatique, type Session } from '../outils/navigateur';
import { conteneurChamp, initialiserProprietaire } from './outils';

let serveur: ServeurStatique;
let session: Session;

beforeAll(async () => {
  serveur = await servirDist();
  session = await ouvrirNavigateur({ largeur: 390, hauteur: 844, tactile: true });
  await initialiserProprietaire(session.page, serveur.url);
});
afterAll(async () => {
  await session?.fermer();
  await serveur?.fermer();
});

test('téléphone : seuls solde et statut partagent une ligne, la barre du bas disparaît sur le formulaire', async () => {
  const page = session.page;
  const barre = page.getByRole('navigation', { name: 'Navigation mobile' });
  await page.locator('.kaloma-acces-module', { hasText: 'Mères PTME' }).click();
  await page.locator('.kaloma-espace-compteur').waitFor();
  expect(await barre.isVisible()).toBe(true);

  // Les outils se cachent derrière « Outils » ; le retour referme le panneau sans quitter le module.
  const outils = page.getByRole('button', { name: /^Outils/ });
  expect(await page.getByRole('button', { name: 'CSV', exact: true }).isVisible()).toBe(false);
  await outils.click();
  expect(await outils.textContent()).toBe('Outils ▴');
  expect(await page.getByRole('button', { name: 'CSV', exact: true }).isVisible()).toBe(true);
  const consomme = await page.evaluate(() => !window.dispatchEvent(new Event('kaloma-back-module', { cancelable: true })));
  expect(consomme).toBe(true);
  expect(await outils.textContent()).toBe('Outils ▾');
  expect(await page.getByRole('button', { name: 'CSV', exact: true }).isVisible()).toBe(false);

  await page.getByRole('button', { name: 'Ajouter Dossier mère' }).click();
  await page.getByRole('heading', { name: 'Enregistrer — Dossier mère' }).waitFor();
  expect(await barre.isVisible()).toBe(false);
  expect(await page.locator('.kaloma-espace-contexte').isVisible()).toBe(true);
  expect(await page.locator('.kaloma-espace-contexte-titre').textContent()).toBe('Nouveau · Dossier mère');

  const demi = await page.locator('[data-mob-col="half"]').evaluateAll((els) => els.map((e) => e.querySelector('[name]')?.getAttribute('name')));
  expect(demi).toEqual(['reste_a_payer', 'statut']);
  const solde = await conteneurChamp(page, 'reste_a_payer').boundingBox();
  const statut = await conteneurChamp(page, 'statut').boundingBox();
  const centre = await conteneurChamp(page, 'centre_suivi').boundingBox();
  expect(solde && statut && centre).toBeTruthy();
  if (!solde || !statut || !centre) return;
  expect(Math.abs(solde.y - statut.y)).toBeLessThan(2);
  expect(statut.x).toBeGreaterThan(solde.x + solde.width - 10);
  expect(solde.width).toBeLessThan(centre.width * 0.6);
  expect(await page.locator('.kaloma-grille-formulaire').getAttribute('data-agencement-adaptatif')).toBe('1');

  // « Annuler » de la barre contextuelle ramène à la liste et la barre du bas revient.
  await page.locator('.kaloma-espace-contexte').getByRole('button', { name: 'Annuler' }).click();
  await page.getByRole('button', { name: 'Ajouter Dossier mère' }).waitFor();
  await expect.poll(() => barre.isVisible()).toBe(true);
});
