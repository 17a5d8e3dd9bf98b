import { afterAll, afterEach, beforeAll, expect, test } from 'vitest';
import type { Page } from 'playwright-core';
import { ouvrirNavigateur, servirDist, type ServeurStatique, type Session } from '../outils/navigateur';
import { attendreDemarrage, creerProprietaire } from './pages';

let serveur: ServeurStatique;
let session: Session;
beforeAll(async () => {
  serveur = await servirDist();
});
afterAll(async () => serveur?.fermer());
afterEach(async () => session?.fermer());

const M1 = 'Dossiers mères inscrites en cohorte PTME et consultations prénatales';
const M2 = 'Dispensations antirétrovirales (ARV), charge virale et bilans biologiques';

async function demarrer(options: { largeur: number; hauteur: number; tactile?: boolean }): Promise<Page> {
  session = await ouvrirNavigateur(options);
  await session.page.goto(serveur.url);
  await attendreDemarrage(session.page);
  await creerProprietaire(session.page);
  return session.page;
}

/** Attend que l'écran affiché porte ce titre (les écrans secondaires se chargent à la demande). */
async function titre(page: Page, attendu: string): Promise<void> {
  try {
    await page.waitForFunction((t) => document.querySelector('.kaloma-contenu h2')?.textContent === t, attendu, { timeout: 5000 });
  } catch {
    expect(await page.locator('.kaloma-contenu h2').first().textContent()).toBe(attendu);
  }
}

const ACCUEIL = 'Tableau de bord — Maternité de Talangaï';

/**
 * Un retour sur l'accueil ne fait rien : on ouvre ensuite le module 1, et un retour doit ramener à l'accueil.
 * Un premier retour qui aurait changé l'écran ou la pile se verrait ici, quel que soit le moment de son rendu.
 */
async function accueilInchange(page: Page, ouvrirModule1: () => Promise<void>): Promise<void> {
  await titre(page, ACCUEIL);
  await ouvrirModule1();
  await titre(page, M1);
  await retourMateriel(page);
  await titre(page, ACCUEIL);
}

/** Retour venu d'une touche matérielle ou de l'hôte : simple événement de fenêtre. */
async function retourMateriel(page: Page): Promise<void> {
  await page.evaluate(() => window.dispatchEvent(new Event('kaloma-back')));
}

test('bureau : barre latérale, pile de retour, retour sans effet sur l’accueil', async () => {
  const page = await demarrer({ largeur: 1440, hauteur: 900 });
  const barre = page.getByRole('navigation', { name: 'Navigation principale' });
  await barre.getByRole('button', { name: M1 }).click();
  await barre.getByRole('button', { name: M2 }).click();
  await barre.getByRole('button', { name: 'Audit' }).click();
  await titre(page, "Journal d'audit chaîné (SHA-256)");
  expect(await barre.locator('.actif').textContent()).toBe('Audit');
  // Pas de bouton Retour ni de barre contextuelle sur le bureau.
  expect(await page.getByRole('button', { name: 'Retour' }).count()).toBe(0);
  for (const attendu of [M2, M1, ACCUEIL]) {
    await retourMateriel(page);
    await titre(page, attendu);
  }
  await retourMateriel(page);
  await accueilInchange(page, () => barre.getByRole('button', { name: M1 }).click());

  // Le repli de la barre latérale sur le bureau.
  await page.getByRole('button', { name: 'Masquer menu' }).click();
  expect(await barre.count()).toBe(0);
  await page.getByRole('button', { name: 'Afficher menu' }).click();
  expect(await barre.count()).toBe(1);
});

test('téléphone : barre du bas, menu Plus, barre contextuelle, et une couche du module qui consomme le retour', async () => {
  const page = await demarrer({ largeur: 390, hauteur: 844, tactile: true });
  expect(await page.evaluate(() => document.documentElement.classList.contains('kaloma-apk-phone'))).toBe(true);
  const bas = page.getByRole('navigation', { name: 'Navigation mobile' });
  await bas.getByRole('button', { name: 'Mères PTME' }).click();
  await titre(page, M1);
  await bas.getByRole('button', { name: 'ARV & Bilans' }).click();
  await bas.getByRole('button', { name: 'Plus' }).click();
  const plus = page.getByRole('navigation', { name: 'Menu Plus' });
  await plus.getByRole('button', { name: 'Audit SHA-256' }).click();
  expect(await plus.count()).toBe(0);
  // Destination secondaire : barre contextuelle, pas de barre du bas.
  expect(await bas.count()).toBe(0);
  await page.locator('.kaloma-barre-contextuelle').getByText("Journal d'audit SHA-256").waitFor();
  await page.getByRole('button', { name: 'Retour', exact: true }).click();
  await titre(page, M2);

  // Le retour ferme d'abord un menu ouvert.
  await page.getByRole('button', { name: 'Menu principal' }).click();
  const menu = page.getByRole('navigation', { name: 'Menu principal' });
  await menu.waitFor();
  await retourMateriel(page);
  // Menu fermé et écran rendus ensemble : l'écran est lu une fois le menu parti.
  await menu.waitFor({ state: 'detached' });
  expect(await page.locator('.kaloma-contenu h2').first().textContent()).toBe(M2);

  // Une couche du module qui annule « kaloma-back-module » garde l'écran et la pile : après un autre écran,
  // les retours repassent par le module 2 puis le module 1 (un retour pris par le shell se verrait dans la pile).
  await page.evaluate(() => window.addEventListener('kaloma-back-module', (e) => e.preventDefault(), { once: true }));
  await retourMateriel(page);
  await bas.getByRole('button', { name: 'Plus' }).click();
  await plus.getByRole('button', { name: 'Audit SHA-256' }).click();
  await page.locator('.kaloma-barre-contextuelle').getByText("Journal d'audit SHA-256").waitFor();
  await retourMateriel(page);
  await titre(page, M2);
  await retourMateriel(page);
  await titre(page, M1);

  // « Accueil » de la barre contextuelle vide la pile.
  await page.getByRole('button', { name: 'Menu principal' }).click();
  await page.getByRole('navigation', { name: 'Menu principal' }).getByRole('button', { name: 'À propos' }).click();
  await page.getByRole('button', { name: 'Accueil', exact: true }).click();
  await titre(page, ACCUEIL);
  await retourMateriel(page);
  await accueilInchange(page, () => bas.getByRole('button', { name: 'Mères PTME' }).click());
  // Aucun défilement horizontal au gabarit téléphone.
  expect(await page.evaluate(() => document.documentElement.scrollWidth <= window.innerWidth)).toBe(true);
});

test('tablette : bouton Retour de l’en-tête ; un calendrier ouvert absorbe le retour', async () => {
  const page = await demarrer({ largeur: 800, hauteur: 1000, tactile: true });
  const barre = page.getByRole('navigation', { name: 'Navigation principale' });
  expect(await page.getByRole('button', { name: 'Retour' }).count()).toBe(0);
  await barre.getByRole('button', { name: 'Mères PTME' }).click();
  await barre.getByRole('button', { name: 'Aide' }).click();
  await page.evaluate(() => {
    const pop = document.createElement('div');
    pop.className = 'kaloma-calendrier';
    document.body.appendChild(pop);
    window.addEventListener('kaloma-back-cal', () => pop.remove(), { once: true });
  });
  const retour = page.getByRole('button', { name: 'Retour' });
  await retour.click();
  await titre(page, 'Aide interactive hors ligne — KALOMA PTME');
  expect(await page.locator('.kaloma-calendrier').count()).toBe(0);
  await retour.click();
  await titre(page, M1);
});
