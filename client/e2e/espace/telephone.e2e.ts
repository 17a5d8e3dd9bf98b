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

test('téléphone : la valeur qui identifie la fiche se lit en entier dans la liste, à 360 et 390 px, dans chaque module', async () => {
  const page = session.page;
  await page.getByRole('button', { name: 'Menu principal' }).click();
  await page.getByRole('navigation', { name: 'Menu principal' }).getByRole('button', { name: 'Tableau de bord' }).click();
  await page.getByRole('button', { name: 'Charger des exemples (5 modules)' }).click();
  const noms = await page.locator('.kaloma-acces-module').count();
  expect(noms).toBe(5);
  for (const largeur of [360, 390]) {
    await page.setViewportSize({ width: largeur, height: 800 });
    for (let m = 0; m < 5; m++) {
      await page.getByRole('button', { name: 'Menu principal' }).click();
      await page.getByRole('navigation', { name: 'Menu principal' }).getByRole('button').nth(1 + m).click();
      await page.locator('.kaloma-tableau-fiches tbody tr:not(.kaloma-espaceur)').nth(2).waitFor();
      const cellules = await page.locator('.kaloma-tableau-fiches tbody tr:not(.kaloma-espaceur)').evaluateAll((lignes) =>
        lignes.map((tr) => {
          const td = tr.children[1] as HTMLElement;
          const actions = tr.lastElementChild as HTMLElement;
          const cadre = td.closest('.kaloma-table-cadre') as HTMLElement;
          // Le texte de la cellule (sans le badge) doit tenir dans la cellule, et la cellule rester à gauche des actions figées.
          const plage = document.createRange();
          plage.selectNodeContents(td);
          const texte = [...plage.getClientRects()].reduce((d, r) => Math.max(d, r.right), 0);
          return {
            valeur: td.textContent,
            deborde: td.scrollWidth > td.clientWidth + 1,
            cachee: texte > actions.getBoundingClientRect().left + 0.5 || texte > cadre.getBoundingClientRect().right,
          };
        }),
      );
      expect(cellules.filter((c) => c.deborde || c.cachee), `${largeur} px, module ${m + 1}`).toEqual([]);
    }
  }
});
