import { afterAll, beforeAll, expect, test } from 'vitest';
import { mkdir } from 'node:fs/promises';
import type { Page } from 'playwright-core';
import { ouvrirNavigateur, servirDist, type ServeurStatique } from '../outils/navigateur';
import { GABARITS } from './outils/captures';
import { attendreDemarrage, creerProprietaire } from './pages';

// Débordement horizontal des écrans d'accès et de l'accueil, à chaque gabarit (toujours contrôlé).
// Contrôle visuel en plus : captures, thèmes clair et sombre, seulement quand KALOMA_CAPTURES désigne un dossier.
const dossier = process.env.KALOMA_CAPTURES;
let serveur: ServeurStatique;
beforeAll(async () => {
  serveur = await servirDist();
  if (dossier) await mkdir(dossier, { recursive: true });
});
afterAll(async () => serveur?.fermer());

const TITRES: Record<string, string | RegExp> = {
  '5-journal': "Journal d'audit chaîné (SHA-256)",
  '6-aide': /^Aide interactive hors ligne — /,
  '7-apropos': /^À propos — /,
};

const THEMES = dossier ? (['clair', 'sombre'] as const) : (['clair'] as const);

/** La page ne doit jamais défiler sur le côté. */
async function sansDebordement(page: Page, ecran: string): Promise<void> {
  expect(await page.evaluate(() => document.documentElement.scrollWidth - window.innerWidth), `débordement : ${ecran}`).toBeLessThanOrEqual(0);
}

test('écrans d’accès et de l’accueil sans débordement horizontal (captures sur demande)', async () => {
  for (const g of GABARITS) {
    for (const theme of THEMES) {
      const session = await ouvrirNavigateur({ largeur: g.largeur, hauteur: g.hauteur, tactile: g.tactile });
      const { page } = session;
      const capturer = async (fichier: string, pleinePage = false) => {
        if (!dossier) return;
        // Deux images d'animation : la capture montre l'écran rendu.
        await page.evaluate(() => new Promise((ok) => requestAnimationFrame(() => requestAnimationFrame(ok))));
        await page.screenshot({ path: `${dossier}/${g.nom}-${theme}-${fichier}.png`, fullPage: pleinePage });
      };
      try {
        await page.addInitScript((t) => localStorage.setItem('kaloma-theme', t), theme);
        await page.goto(serveur.url);
        await attendreDemarrage(page);
        await capturer('1-initialisation');
        await page.getByRole('button', { name: 'Configurer ma structure' }).click();
        await capturer('2-structure');
        await page.getByRole('button', { name: 'Précédent' }).click();
        await creerProprietaire(page);
        await capturer('3-accueil');
        await sansDebordement(page, `${g.nom}, accueil`);
        // Écrans secondaires par le menu principal (téléphone, tablette) ou la barre latérale (bureau).
        for (const [entree, fichier] of [['Journal SHA-256', '5-journal'], ['Aide interactive', '6-aide'], ['À propos', '7-apropos']] as const) {
          if (g.nom === 'bureau') {
            const libelle = { 'Journal SHA-256': 'Audit', 'Aide interactive': 'Aide', 'À propos': 'À propos' }[entree];
            await page.getByRole('navigation', { name: 'Navigation principale' }).getByRole('button', { name: libelle, exact: true }).click();
          } else {
            await page.getByRole('button', { name: 'Menu principal' }).click();
            if (fichier === '5-journal') await capturer('4b-menu');
            await page.getByRole('navigation', { name: 'Menu principal' }).getByRole('button', { name: entree }).click();
          }
          await page.getByRole('heading', { level: 2, name: TITRES[fichier] }).waitFor();
          if (fichier === '5-journal') {
            await page.getByRole('button', { name: "Vérifier l'intégrité SHA-256" }).click();
            await page.getByText(/^Chaîne SHA-256 intacte/).waitFor();
          }
          if (fichier === '6-aide') {
            const onglet = page.getByRole('tab').nth(1);
            await onglet.click();
            await expect.poll(() => onglet.getAttribute('aria-selected')).toBe('true');
          }
          await capturer(fichier, fichier !== '5-journal');
          await sansDebordement(page, `${g.nom}, ${entree}`);
        }
        await page.getByRole('button', { name: 'Verrouiller la session' }).click();
        await page.getByLabel('Code PIN (6 chiffres) *').fill('1234');
        await capturer('4-verrou');
      } finally {
        await session.fermer();
      }
    }
  }
});
