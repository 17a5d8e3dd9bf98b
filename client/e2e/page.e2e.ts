import { afterAll, beforeAll, expect, test } from 'vitest';
import { ouvrirNavigateur, servirDist, type ServeurStatique, type Session } from './outils/navigateur';

let serveur: ServeurStatique;
let session: Session;

beforeAll(async () => {
  serveur = await servirDist();
  session = await ouvrirNavigateur();
});
afterAll(async () => {
  await session?.fermer();
  await serveur?.fermer();
});

test('la page construite porte la langue, le titre et un seul module de script', async () => {
  const erreurs: string[] = [];
  session.page.on('pageerror', (e) => erreurs.push(e.message));
  await session.page.goto(serveur.url);
  expect(await session.page.getAttribute('html', 'lang')).toBe('fr');
  expect(await session.page.title()).toBe('KALOMA PTME — Application hors ligne KALOMA');
  expect(await session.page.locator('script[type="module"]').count()).toBe(1);
  expect(await session.page.locator('#root').count()).toBe(1);
  expect(erreurs).toEqual([]);
});
