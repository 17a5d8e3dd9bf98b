import type { Page } from 'playwright-core';

// Petits objets de page des écrans d'accès, lus comme un utilisateur.

export const PIN = '246810';

export async function attendreDemarrage(page: Page): Promise<void> {
  await page.waitForFunction(() => !document.body.textContent?.includes('Chargement de KALOMA PTME...'));
}

/** Mise en route complète de l'appareil maître. */
export async function creerProprietaire(page: Page, { identifiant = 'Directrice', pin = PIN, organisme = 'Maternité de Talangaï' } = {}): Promise<void> {
  await page.getByLabel('Identifiant du Propriétaire *').fill(identifiant);
  await page.getByLabel('Code PIN personnel (6 chiffres) *').fill(pin);
  await page.getByRole('button', { name: 'Configurer ma structure' }).click();
  await page.getByLabel('Nom de votre structure').fill(organisme);
  await page.getByRole('button', { name: 'Créer le compte et démarrer' }).click();
  await page.getByRole('heading', { name: `Tableau de bord — ${organisme}` }).waitFor();
}

export async function deverrouiller(page: Page, pin: string, identifiant?: string): Promise<void> {
  if (identifiant !== undefined) await page.getByLabel('Compte *').fill(identifiant);
  await page.getByLabel('Code PIN (6 chiffres) *').fill(pin);
  await page.getByRole('button', { name: "Déverrouiller l'application" }).click();
}
