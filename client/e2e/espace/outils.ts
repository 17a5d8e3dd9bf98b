import type { Page } from 'playwright-core';

// Petits objets de page pour l'espace de travail : ils lisent l'écran comme un utilisateur.

/** Première mise en route : propriétaire « awa », PIN 123456, puis le tableau de bord. */
export async function initialiserProprietaire(page: Page, url: string): Promise<void> {
  await page.goto(url);
  await page.getByLabel('Identifiant du Propriétaire *').fill('awa');
  await page.getByLabel('Code PIN personnel (6 chiffres) *').fill('123456');
  await page.getByRole('button', { name: 'Créer le compte et démarrer' }).click();
  await page.getByRole('heading', { name: /^Tableau de bord — / }).waitFor();
}

export async function ouvrirModuleDepuisAccueil(page: Page, nomCourtOuNom: RegExp): Promise<void> {
  await page.locator('.kaloma-acces-module', { hasText: nomCourtOuNom }).first().click();
  await page.locator('.kaloma-espace-compteur').waitFor();
}

export const compteur = (page: Page) => page.locator('.kaloma-espace-compteur');
export const message = (page: Page) => page.locator('.kaloma-espace-message span').first();
export const champ = (page: Page, cle: string) => page.locator(`[name="${cle}"], #champ-${cle}`).first();
export const conteneurChamp = (page: Page, cle: string) => page.locator('.kaloma-champ', { has: page.locator(`#champ-${cle}`) });
export const lignes = (page: Page) => page.locator('.kaloma-tableau-fiches tbody tr:not(.kaloma-espaceur)');

/** Horloge des tests qui lisent une date (heure locale, millisecondes non nulles) et ce jour tel que l'écran l'écrit. */
export const INSTANT_FIXE = new Date(2026, 2, 14, 10, 0, 1, 234);
export const AUJOURDHUI = '14/03/2026';
