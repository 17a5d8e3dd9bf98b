import { execFileSync } from 'node:child_process';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterAll, describe, expect, test, vi } from 'vitest';
import { imageIntegrablePdf } from './contenuCommun';
import { documentTest, PNG_1PX as PNG, structureTest } from './essais/fixtures';
import { rendreDocumentA4Base64 } from './rendu';

vi.mock('./chargeurPdf', () => import('./essais/chargeurNode'));
// Premier rendu : la bibliothèque PDF se charge, plusieurs secondes sur une machine chargée.
vi.setConfig({ testTimeout: 60_000 });

const dossier = mkdtempSync(join(tmpdir(), 'kaloma-pdf-images-'));
afterAll(() => rmSync(dossier, { recursive: true, force: true }));

const JPEG_TETE = `data:image/jpeg;base64,${Buffer.from([0xff, 0xd8, 0xff, 0xe0, 0, 0x10, 0x4a, 0x46, 0x49, 0x46, 0, 1, 1, 0]).toString('base64')}`;
const WEBP = 'data:image/webp;base64,UklGRhoAAABXRUJQVlA4TA0AAAAvAAAAEAcQERGIiP4HAA==';
const WEBP_DEGUISE = WEBP.replace('image/webp', 'image/png');
const octetsPng = () => Buffer.from(PNG.split(',')[1], 'base64');
// En-tête PNG correct, suite abîmée : le décodeur du moteur y tournerait plus de 30 s avant d'échouer.
const PNG_TRONQUE = `data:image/png;base64,${Buffer.concat([octetsPng().subarray(0, 16), Buffer.from('abîmé'.repeat(20))]).toString('base64')}`;
// Structure correcte mais données compressées abîmées : seul le moteur peut s'en apercevoir.
const PNG_INDECODABLE = (() => {
  const o = octetsPng();
  const idat = o.indexOf('IDAT');
  for (let i = idat + 4; i < idat + 4 + o.readUInt32BE(idat - 4); i++) o[i] ^= 0x5a;
  return `data:image/png;base64,${o.toString('base64')}`;
})();

describe('imageIntegrablePdf', () => {
  test.each([
    [PNG, true],
    [JPEG_TETE, true],
    [JPEG_TETE.replace('image/jpeg', 'image/jpg'), true],
    [WEBP, false],
    [WEBP_DEGUISE, false],
    [PNG_TRONQUE, false],
    [PNG_INDECODABLE, true],
    ['data:image/svg+xml;base64,PHN2ZyB4bWxucz0iaHR0cDovL3d3dy53My5vcmcvMjAwMC9zdmciLz4=', false],
    ['data:image/png,%89PNG', false],
    ['https://exemple.org/logo.png', false],
    [undefined, false],
  ])('%#', (url, garde) => {
    expect(imageIntegrablePdf(url)).toBe(garde ? url : undefined);
  });
});

function pdf(base64: string): { texte: string; images: number } {
  const fichier = join(dossier, `d${Math.random().toString(36).slice(2)}.pdf`);
  writeFileSync(fichier, Buffer.from(base64, 'base64'));
  const texte = execFileSync('pdftotext', ['-raw', fichier, '-'], { encoding: 'utf8' });
  // Une image à canal alpha occupe deux lignes (image et masque) : on compte les images seules.
  const liste = execFileSync('pdfimages', ['-list', fichier], { encoding: 'utf8' }).trim().split('\n').slice(2);
  return { texte, images: liste.filter((l) => l.split(/\s+/)[3] === 'image').length };
}

describe('rendu avec des visuels que le moteur ne sait pas intégrer', () => {
  const avec = (visuels: Record<string, unknown>) =>
    documentTest({ structure: { ...structureTest, afficherLogo: true, apposerSignature: true, apposerCachet: true, ...visuels } });

  test('logo WebP écarté, signature PNG gardée : le document sort quand même', async () => {
    const r = pdf(await rendreDocumentA4Base64(avec({ logoDataUrl: WEBP, signatureDataUrl: PNG, cachetDataUrl: WEBP_DEGUISE })));
    expect(r.texte).toContain('Signature importée');
    expect(r.images).toBe(1);
  });

  test('PNG tronqué ou indécodable : seuls ces visuels sont écartés, emplacement manuscrit, logo gardé', async () => {
    const r = pdf(await rendreDocumentA4Base64(avec({ logoDataUrl: PNG, signatureDataUrl: PNG_INDECODABLE, cachetDataUrl: PNG_TRONQUE })));
    expect(r.texte).toContain('Signature et cachet');
    expect(r.texte).toContain('ÉTAT — DOSSIERS MÈRES');
    expect(r.images).toBe(1);
  });
});
