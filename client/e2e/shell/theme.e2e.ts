import { afterAll, afterEach, beforeAll, expect, test } from 'vitest';
import { ouvrirNavigateur, servirDist, type ServeurStatique, type Session } from '../outils/navigateur';
import { attendreDemarrage, creerProprietaire } from './pages';

let serveur: ServeurStatique;
let session: Session;
beforeAll(async () => {
  serveur = await servirDist();
});
afterAll(async () => serveur?.fermer());
afterEach(async () => session?.fermer());

test('le thème choisi survit au rechargement et reste celui du compte', async () => {
  session = await ouvrirNavigateur({ largeur: 1440, hauteur: 900 });
  const { page } = session;
  await page.goto(serveur.url);
  await attendreDemarrage(page);
  await creerProprietaire(page);
  const theme = () => page.evaluate(() => document.documentElement.getAttribute('data-theme'));
  expect(await theme()).toBe('clair');
  const bouton = page.getByRole('button', { name: 'Changer de thème' });
  expect(await bouton.locator('img').getAttribute('src')).toBe('./icones/mode-sombre.svg');
  await bouton.click();
  expect(await theme()).toBe('sombre');
  expect(await bouton.locator('img').getAttribute('src')).toBe('./icones/mode-clair.svg');
  await page.reload();
  await attendreDemarrage(page);
  await page.getByRole('heading', { name: /^Tableau de bord/ }).waitFor();
  expect(await theme()).toBe('sombre');
  const cles = await page.evaluate(() => Object.keys(localStorage).filter((k) => k.startsWith('kaloma-theme')).map((k) => [k, localStorage.getItem(k)]));
  expect(cles).toHaveLength(2);
  expect(cles.every(([, v]) => v === 'sombre')).toBe(true);

  // Au téléphone, le thème se change depuis le menu.
  await page.setViewportSize({ width: 390, height: 844 });
  await page.getByRole('button', { name: 'Menu principal' }).click();
  await page.getByRole('navigation', { name: 'Menu principal' }).getByRole('button', { name: 'Mode clair' }).click();
  expect(await theme()).toBe('clair');
});

test('hauteur des champs au téléphone : les jetons du téléphone l’emportent dans les deux thèmes', async () => {
  session = await ouvrirNavigateur({ largeur: 390, hauteur: 844, tactile: true });
  const { page } = session;
  await page.goto(serveur.url);
  await attendreDemarrage(page);
  // Sans valeur posée sur la racine, seule la feuille de style décide.
  const jetons = (theme: string, largeur: number) =>
    page.evaluate(
      async ([t, l]) => {
        const racine = document.documentElement;
        racine.style.removeProperty('--kaloma-field-height');
        racine.style.removeProperty('--kaloma-label-gap');
        racine.setAttribute('data-theme', String(t));
        const s = getComputedStyle(racine);
        return [l, t, s.getPropertyValue('--kaloma-field-height').trim(), s.getPropertyValue('--kaloma-label-gap').trim()];
      },
      [theme, largeur] as const,
    );
  expect([await jetons('clair', 390), await jetons('sombre', 390)]).toEqual([
    [390, 'clair', '40px', '2px'],
    [390, 'sombre', '40px', '2px'],
  ]);
  await page.setViewportSize({ width: 1024, height: 800 });
  expect([await jetons('clair', 1024), await jetons('sombre', 1024)]).toEqual([
    [1024, 'clair', '44px', '8px'],
    [1024, 'sombre', '44px', '8px'],
  ]);
});
