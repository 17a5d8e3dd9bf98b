import jsQR from 'jsqr';
import { describe, expect, test } from 'vitest';
import { matriceQr, qrCodeSvg, versionPour } from './qrCode';

const PREFIXE = 'data:image/svg+xml;charset=utf-8,';

/** Pixellise le SVG produit (rectangle blanc, carrés du chemin) : le décodeur ne voit que l'image. */
function pixelliser(dataUrl: string, pixelsParModule = 4) {
  expect(dataUrl.startsWith(PREFIXE)).toBe(true);
  const svg = decodeURIComponent(dataUrl.slice(PREFIXE.length));
  const cote = Number(/viewBox="0 0 (\d+) \1"/.exec(svg)?.[1]);
  expect(svg).toContain(`<rect width="${cote}" height="${cote}" fill="#FFFFFF"/>`);
  const chemin = /<path d="([^"]*)" fill="#111318"\/>/.exec(svg)?.[1] ?? '';
  const largeur = cote * pixelsParModule;
  const pixels = new Uint8ClampedArray(largeur * largeur * 4).fill(255);
  for (const [, x, y] of chemin.matchAll(/M(\d+) (\d+)h1v1h-1z/g)) {
    for (let dy = 0; dy < pixelsParModule; dy++) {
      for (let dx = 0; dx < pixelsParModule; dx++) {
        const i = ((Number(y) * pixelsParModule + dy) * largeur + Number(x) * pixelsParModule + dx) * 4;
        pixels.set([0x11, 0x13, 0x18, 255], i);
      }
    }
  }
  return { svg, cote, pixels, largeur };
}

describe('qrCodeSvg', () => {
  const lien = (n: number) => `http://192.168.1.20:47820/rejoindre-equipe?invite=${'0'.repeat(n)}`.slice(0, n).padEnd(n, 'x');
  test.each([
    ['1 octet', 'a', 1, 'a'],
    ['17 octets', lien(17), 1, lien(17)],
    ['18 octets', lien(18), 2, lien(18)],
    ['192 octets', lien(192), 8, lien(192)],
    ['300 octets coupés à 192', lien(300), 8, lien(192)],
    ['accents (UTF-8)', 'Invitation Équipe — Maternité de Talangaï ✓', 3, 'Invitation Équipe — Maternité de Talangaï ✓'],
  ])('%s : bonne version, décodé par un décodeur indépendant', (_nom, texte, version, attendu) => {
    const m = matriceQr(texte);
    expect(m.version).toBe(version);
    const { svg, cote, pixels, largeur } = pixelliser(qrCodeSvg(texte, 200));
    expect(cote).toBe(17 + 4 * version + 8);
    expect(svg).toMatch(/^<svg [^>]*width="200" height="200"/);
    const lu = jsQR(pixels, largeur, largeur);
    expect(lu?.binaryData && new TextDecoder().decode(new Uint8Array(lu.binaryData))).toBe(attendu);
    expect(lu?.version).toBe(version);
  });

  test('plus petite version : bornes de capacité au niveau L', () => {
    expect([17, 18, 32, 33, 78, 79, 154, 155, 192, 193].map(versionPour)).toEqual([1, 2, 2, 3, 4, 5, 7, 8, 8, 8]);
  });

  test('masque 0 et niveau L dans l’information de format', () => {
    // Bits de format (niveau L = 01, masque 000) après masquage XOR 101010000010010 : 111011111000100.
    const m = matriceQr('http://kaloma.test/rejoindre-equipe?invite=123456');
    const lus = [0, 1, 2, 3, 4, 5, 7, 8].map((c) => (m.sombre(8, c) ? 1 : 0)).concat([7, 5, 4, 3, 2, 1, 0].map((l) => (m.sombre(l, 8) ? 1 : 0)));
    expect(lus.join('')).toBe('111011111000100');
  });
});
