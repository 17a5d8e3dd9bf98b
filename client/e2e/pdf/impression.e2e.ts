import { execFileSync } from 'node:child_process';
import { mkdtemp, rm, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import type { Browser } from 'playwright-core';
import { afterAll, beforeAll, expect, test } from 'vitest';
import { pageImpressionHtml } from '../../documents/pdf/pageImpression';
import { documentTest } from '../../documents/pdf/essais/fixtures';
import { lancerChromium } from '../outils/navigateur';

// La page d'impression imprimée par le vrai moteur de Chromium : numéros de page réels, jamais « 1 / 1 » partout.

let navigateur: Browser;
let dossier: string;
beforeAll(async () => {
  navigateur = await lancerChromium();
  dossier = await mkdtemp(join(tmpdir(), 'kaloma-impression-'));
});
afterAll(async () => {
  await navigateur?.close();
  await rm(dossier, { recursive: true, force: true });
});

test.each(['portrait', 'landscape'] as const)('page d’impression %s sur plusieurs pages : chaque page porte son numéro et le total', async (orientation) => {
  const lignes = Array.from({ length: 90 }, (_, i) => [`L${i + 1}`, 'Émilie', 'CSI Poto-Poto']);
  const html = pageImpressionHtml(documentTest({ orientation, lignes }));
  const page = await navigateur.newPage();
  await page.setContent(html);
  const fichier = join(dossier, `${orientation}.pdf`);
  await writeFile(fichier, await page.pdf({ preferCSSPageSize: true }));
  await page.close();
  const pages = Number(/Pages:\s+(\d+)/.exec(execFileSync('pdfinfo', [fichier], { encoding: 'utf8' }))?.[1]);
  expect(pages).toBeGreaterThan(1);
  const libelle = orientation === 'landscape' ? 'A4 Paysage' : 'A4 Portrait';
  for (let n = 1; n <= pages; n++) {
    const texte = execFileSync('pdftotext', ['-f', String(n), '-l', String(n), '-raw', fichier, '-'], { encoding: 'utf8' });
    expect(texte).toContain(`${libelle} · Page ${n} / ${pages}`);
    expect(texte.match(/Page \d+ \/ \d+/g)).toEqual([`Page ${n} / ${pages}`]);
  }
});
