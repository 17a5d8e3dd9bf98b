import { join, resolve } from 'node:path';
import { build } from 'vite';
import { afterAll, beforeAll, expect, test } from 'vitest';
import { ouvrirNavigateur, servirDist, type ServeurStatique, type Session } from '../outils/navigateur';

// L'aperçu A4 sur la page d'essai des documents (hors dist) : zoom, pagination, impression, Échap.

const BANC = resolve(import.meta.dirname, 'banc');
let serveur: ServeurStatique;
let session: Session;

beforeAll(async () => {
  await build({ configFile: join(BANC, 'vite.config.ts'), logLevel: 'error' });
  serveur = await servirDist(join(BANC, 'dist'));
  session = await ouvrirNavigateur({ largeur: 1280, hauteur: 900 });
});
afterAll(async () => {
  await session?.fermer();
  await serveur?.fermer();
});

test('aperçu : zoom borné, ajuster, orientation qui ramène à la page 1, impression par cadre, Échap', async () => {
  const { page } = session;
  await page.goto(`${serveur.url}?n=17&o=landscape`);
  const dialogue = page.getByRole('dialog');
  await expect.poll(() => dialogue.isVisible()).toBe(true);
  const zoom = dialogue.locator('.kaloma-apercu-pourcentage');
  for (let i = 0; i < 12; i++) await dialogue.getByRole('button', { name: 'Zoom arrière' }).click();
  expect(await zoom.textContent()).toBe('24 %');
  for (let i = 0; i < 20; i++) await dialogue.getByRole('button', { name: 'Zoom avant' }).click();
  expect(await zoom.textContent()).toBe('200 %');
  expect(await dialogue.getByRole('button', { name: 'Ajuster' }).getAttribute('aria-pressed')).toBe('false');
  await dialogue.getByRole('button', { name: 'Ajuster' }).click();
  // Scène de 1180 px environ : la feuille paysage (1123 px) tient à l'échelle 1 au plus.
  await expect.poll(async () => Number((await zoom.textContent())?.replace(' %', ''))).toBeLessThanOrEqual(100);

  // 17 lignes en paysage : 10 puis 7, la signature seulement sur la dernière page.
  expect(await dialogue.locator('tbody tr').count()).toBe(10);
  expect(await dialogue.getByText('Signature et cachet').count()).toBe(0);
  await dialogue.getByRole('button', { name: 'Suiv.' }).click();
  expect(await dialogue.getByText('Page 2 / 2', { exact: true }).count()).toBe(1);
  expect(await dialogue.locator('tbody tr').count()).toBe(7);
  expect(await dialogue.getByText('Signature et cachet').count()).toBe(1);
  expect(await dialogue.getByRole('button', { name: 'Suiv.' }).isDisabled()).toBe(true);
  await dialogue.getByRole('radio', { name: 'Portrait' }).click();
  expect(await dialogue.getByText('Page 1 / 2', { exact: true }).count()).toBe(1);
  expect(await dialogue.locator('tbody tr').count()).toBe(16);
  expect(await dialogue.getByText('Format Portrait (A4 vertical) (210 × 297 mm) · 6 colonnes').count()).toBe(1);

  await dialogue.getByRole('button', { name: 'Imprimer' }).click();
  await expect.poll(() => page.getByTestId('message').textContent()).toBe(
    "Aperçu d'impression A4 envoyé vers l'imprimante. (Portrait (A4 vertical))",
  );
  const cadre = page.frameLocator('iframe[aria-hidden="true"]');
  expect(await cadre.locator('h1').textContent()).toBe('État — Dossiers mères inscrites en cohorte PTME et consultations prénatales');
  expect(await cadre.locator('td', { hasText: 'Patiente <A&B> "Zoé" Ngoma' }).count()).toBe(1);
  await expect.poll(() => page.locator('iframe[aria-hidden="true"]').count(), { timeout: 6000 }).toBe(0);

  await page.keyboard.press('Escape');
  await expect.poll(() => dialogue.count()).toBe(0);
});
