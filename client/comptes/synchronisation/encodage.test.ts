import { expect, test } from 'vitest';
import { base64Utf8 } from './encodage';

test.each([
  ['vide', ''],
  ['court accentué', 'Prise en charge — é à ç ✓'],
  // Plusieurs tranches, avec des caractères de 1 à 4 octets et des paires de substitution à toutes les positions.
  ['plusieurs tranches', 'aé€😀'.repeat(140_000) + 'fin'],
  ['paire coupée à la frontière d’une tranche', 'x'.repeat(256 * 1024 - 1) + '😀' + 'y'.repeat(10)],
])('%s : même Base64 que l’encodage en une fois', async (_cas, texte) => {
  expect(await base64Utf8(texte)).toBe(Buffer.from(texte, 'utf8').toString('base64'));
});
