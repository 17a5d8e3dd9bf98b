import { describe, expect, it } from 'vitest';
import { rangsCodes } from './collation';

/** Rangs attendus, pris directement dans la collation : valeurs triées, même rang quand elle les tient pour égales. */
function rangsDeReference(valeurs: readonly string[]): number[] {
  const collation = new Intl.Collator('fr');
  const ordre = valeurs.map((_, i) => i).sort((a, b) => collation.compare(valeurs[a], valeurs[b]));
  const rangs: number[] = new Array(valeurs.length);
  ordre.forEach((v, i) => {
    rangs[v] = i === 0 ? 0 : rangs[ordre[i - 1]] + (collation.compare(valeurs[ordre[i - 1]], valeurs[v]) !== 0 ? 1 : 0);
  });
  return rangs;
}

/** Textes courts à préfixes communs, tirés d'un alphabet donné (graine fixe). */
function textes(alphabet: string, nombre: number, graine: number): string[] {
  let x = graine;
  const h = () => {
    x = (Math.imul(x, 1664525) + 1013904223) >>> 0;
    return x / 4294967296;
  };
  const vus = new Set<string>();
  while (vus.size < nombre) {
    let t = h() < 0.5 ? 'PTME-2026-0' : h() < 0.5 ? 'acc ' : '';
    const longueur = Math.floor(h() * 6);
    for (let i = 0; i < longueur; i++) t += alphabet[Math.floor(h() * alphabet.length)];
    vus.add(t);
  }
  return [...vus];
}

const ASCII = ' !"#$%&\'()*+,-./0123456789:;<=>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_`abcdefghijklmnopqrstuvwxyz{|}~';

describe('rang des codes par la collation française', () => {
  it.each([
    ['ASCII imprimable (casse, ponctuation, chiffres)', ASCII, 4000],
    ['lettres, chiffres, tiret et espace', 'aAeE09-  ', 3000],
    ['avec accents, ligature et signe combinant', 'aAeEéÉ\u0301Œœ0-', 3000],
  ])('%s : les rangs de la collation elle-même', (_, alphabet, nombre) => {
    const valeurs = textes(alphabet, nombre, 7);
    expect(Array.from(rangsCodes(valeurs))).toEqual(rangsDeReference(valeurs));
  });

  it.each([
    [
      ['PTME-10', 'PTME-9', 'PTME-2', 'ptme-2', 'PTME 2', 'PTME-2 (B)', 'PTME-20', '', 'acc-1', 'ACC_1'],
      ['', 'ACC_1', 'acc-1', 'PTME 2', 'PTME-10', 'ptme-2', 'PTME-2', 'PTME-2 (B)', 'PTME-20', 'PTME-9'],
    ],
    [
      ['Élodie', 'elodie', 'E\u0301lodie', 'Zoé', 'zoe', 'PTME-2'],
      ['elodie', 'Élodie', 'E\u0301lodie', 'PTME-2', 'zoe', 'Zoé'],
    ],
  ])('codes du quotidien, rangés à la main : %j', (valeurs, attendu) => {
    const r = rangsCodes(valeurs);
    expect(valeurs.map((v, i) => [r[i], v] as const).sort((a, b) => a[0] - b[0]).map(([, v]) => v)).toEqual(attendu);
    // Même rang seulement pour ce que la collation tient pour égal (ici, NFC et NFD).
    expect(new Set(r).size).toBe(new Set(valeurs.map((v) => v.normalize('NFC'))).size);
  });
});
