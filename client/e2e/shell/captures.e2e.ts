import { afterAll, beforeAll, expect, test } from 'vitest';
import { mkdir } from 'node:fs/promises';
import { ouvrirNavigateur, servirDist, type ServeurStatique } from '../outils/navigateur';
import { GABARITS } from './outils/captures';
import { attendreDemarrage, creerProprietaire } from './pages';

// Contrôle visuel : captures enregistrées seulement quand KALOMA_CAPTURES désigne un dossier.
const dossier = process.env.KALOMA_CAPTURES;
let serveur: ServeurStatique;
beforeAll(async () => {
  serveur = await servirDist();
  if (dossier) await mkdir(dossier, { recursive: true });
});
afterAll(async () => serveur?.fermer());

test.skipIf(!dossier)('captures des écrans d’accès et de l’accueil', async () => {
  for (const g of GABARITS) {
    for (const theme of ['clair', 'sombre'] as const) {
      const session = await ouvrirNavigateur({ largeur: g.largeur, hauteur: g.hauteur, tactile: g.tactile });
      const { page } = session;
      try {
        await page.addInitScript((t) => localStorage.setItem('kaloma-theme', t), theme);
        await page.goto(serveur.url);
        await attendreDemarrage(page);
        await page.screenshot({ path: `${dossier}/${g.nom}-${theme}-1-initialisation.png` });
        await page.getByRole('button', { name: 'Configurer ma structure' }).click();
        await page.screenshot({ path: `${dossier}/${g.nom}-${theme}-2-structure.png` });
        await page.getByRole('button', { name: 'Précédent' }).click();
        await creerProprietaire(page);
        await page.screenshot({ path: `${dossier}/${g.nom}-${theme}-3-accueil.png` });
        // Débordement horizontal : la page ne doit jamais défiler sur le côté.
        expect(await page.evaluate(() => document.documentElement.scrollWidth <= window.innerWidth)).toBe(true);
        // Écrans secondaires par le menu principal (téléphone, tablette) ou la barre latérale (bureau).
        for (const [entree, fichier] of [['Journal SHA-256', '5-journal'], ['Aide interactive', '6-aide'], ['À propos', '7-apropos']] as const) {
          if (g.nom === 'bureau') {
            const libelle = { 'Journal SHA-256': 'Audit', 'Aide interactive': 'Aide', 'À propos': 'À propos' }[entree];
            await page.getByRole('navigation', { name: 'Navigation principale' }).getByRole('button', { name: libelle, exact: true }).click();
          } else {
            await page.getByRole('button', { name: 'Menu principal' }).click();
            if (fichier === '5-journal') await page.screenshot({ path: `${dossier}/${g.nom}-${theme}-4b-menu.png` });
            await page.getByRole('navigation', { name: 'Menu principal' }).getByRole('button', { name: entree }).click();
          }
          await page.locator('.kaloma-contenu h2').first().waitFor();
          if (fichier === '5-journal') await page.getByRole('button', { name: "Vérifier l'intégrité SHA-256" }).click();
          if (fichier === '6-aide') await page.getByRole('tab').nth(1).click();
          await page.waitForTimeout(300);
          await page.screenshot({ path: `${dossier}/${g.nom}-${theme}-${fichier}.png`, fullPage: fichier !== '5-journal' });
          expect(await page.evaluate(() => document.documentElement.scrollWidth <= window.innerWidth)).toBe(true);
        }
        await page.getByRole('button', { name: 'Verrouiller la session' }).click();
        await page.getByLabel('Code PIN (6 chiffres) *').fill('1234');
        await page.screenshot({ path: `${dossier}/${g.nom}-${theme}-4-verrou.png` });
      } finally {
        await session.fermer();
      }
    }
  }
});
