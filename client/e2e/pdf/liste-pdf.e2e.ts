import { execFileSync } from 'node:child_process';
import { mkdtemp, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { build } from 'vite';
import { afterAll, beforeAll, expect, test } from 'vitest';
import { ouvrirNavigateur, servirDist, type ServeurStatique, type Session } from '../outils/navigateur';

// Une liste de module passe par l'aperçu A4 puis devient un vrai PDF téléchargé par Chromium.

const BANC = resolve(import.meta.dirname, 'banc');
let serveur: ServeurStatique;
let session: Session;
let dossier: string;

beforeAll(async () => {
  await build({ configFile: join(BANC, 'vite.config.ts'), logLevel: 'error' });
  serveur = await servirDist(join(BANC, 'dist'));
  session = await ouvrirNavigateur({ largeur: 1280, hauteur: 900 });
  dossier = await mkdtemp(join(tmpdir(), 'kaloma-pdf-e2e-'));
});
afterAll(async () => {
  await session?.fermer();
  await serveur?.fermer();
  if (dossier) await rm(dossier, { recursive: true, force: true });
});

test('liste de 17 fiches : aperçu paginé, PDF paysage chargé à la demande, texte vérifié par pdftotext', async () => {
  const { page } = session;
  const demandes: string[] = [];
  page.on('request', (r) => demandes.push(new URL(r.url()).pathname));
  const erreurs: string[] = [];
  page.on('pageerror', (e) => erreurs.push(e.message));

  await page.goto(`${serveur.url}?n=17&o=landscape`);
  const dialogue = page.getByRole('dialog', { name: 'Aperçu A4 : État — Dossiers mères inscrites en cohorte PTME et consultations prénatales' });
  await expect.poll(() => dialogue.isVisible()).toBe(true);
  // La bibliothèque PDF et les polices ne font pas partie du chargement initial.
  expect(demandes.some((d) => /pdfmake|vfs_fonts/.test(d))).toBe(false);

  // 17 lignes : 2 pages en paysage (10 + 7), 2 en portrait (16 + 1) ; signature seulement en dernière page.
  expect(await dialogue.getByText('Page 1 / 2', { exact: true }).count()).toBe(1);
  expect(await dialogue.locator('tbody tr').count()).toBe(10);
  expect(await dialogue.getByText('Signature et cachet').count()).toBe(0);
  await dialogue.getByRole('button', { name: 'Suiv.' }).click();
  expect(await dialogue.locator('tbody tr').count()).toBe(7);
  expect(await dialogue.getByText('Signature et cachet').count()).toBe(1);
  expect(await dialogue.getByRole('button', { name: 'Suiv.' }).isDisabled()).toBe(true);

  const telechargement = page.waitForEvent('download');
  await dialogue.getByRole('button', { name: 'PDF (Paysage)' }).click();
  const fichier = await telechargement;
  expect(fichier.suggestedFilename()).toMatch(/^module1-landscape-\d{13}\.pdf$/);
  const chemin = join(dossier, fichier.suggestedFilename());
  await fichier.saveAs(chemin);

  // Deux fichiers demandés à part, seulement au premier document.
  expect(demandes.filter((d) => /\/assets\/pdfmake\.min-[^/]+\.js$/.test(d))).toHaveLength(1);
  expect(demandes.filter((d) => /\/assets\/vfs_fonts-[^/]+\.js$/.test(d))).toHaveLength(1);
  await expect.poll(() => page.getByTestId('message').textContent()).toContain('(Paysage (A4 horizontal))');

  const texte = execFileSync('pdftotext', ['-raw', chemin, '-'], { encoding: 'utf8' });
  expect(texte).toContain('ÉTAT — DOSSIERS MÈRES INSCRITES EN COHORTE PTME ET CONSULTATIONS PRÉNATALES');
  expect(texte).toContain('CSI Maternité Makélékélé');
  expect(texte).toContain('District sanitaire de Makélékélé');
  expect(texte).toContain('République du Congo');
  expect(texte).toContain('Devise : FCFA (XAF)');
  // La cellule passe à la ligne dans sa colonne : on tolère le saut de ligne entre les mots.
  expect(texte).toMatch(/Patiente <A&B> "Zoé"\s+Ngoma/);
  expect(texte).toMatch(/Fait à Brazzaville, le \d{2}\/\d{2}\/\d{4}/);
  expect(texte).toContain('A4 Paysage · Page 1 sur 2');
  expect(texte).toContain('A4 Paysage · Page 2 sur 2');
  // Plusieurs fiches : pas de ligne « Réf. : ».
  expect(texte).not.toContain('Réf. :');
  expect(erreurs).toEqual([]);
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

  await dialogue.getByRole('button', { name: 'Suiv.' }).click();
  expect(await dialogue.getByText('Page 2 / 2', { exact: true }).count()).toBe(1);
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
