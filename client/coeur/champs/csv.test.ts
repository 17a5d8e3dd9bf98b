import { describe, expect, test } from 'vitest';
import { decouperLigneCsv, echapperCelluleCsv } from './csv';

describe('echapperCelluleCsv', () => {
  test.each<[unknown, string]>([
    ['x"y', '"x""y"'],
    ['simple', 'simple'],
    ['a;b', '"a;b"'],
    ['ligne1\nligne2', '"ligne1\nligne2"'],
    ['a\rb', '"a\rb"'],
    [undefined, ''],
    [null, ''],
    [12500, '12500'],
    [false, 'false'],
    ['a,b', 'a,b'],
  ])('%j → %j', (valeur, attendu) => {
    expect(echapperCelluleCsv(valeur)).toBe(attendu);
  });

  test('aller-retour avec decouperLigneCsv', () => {
    const valeurs = ['x"y', 'a;b', '  ', 'Stade 1 — Asymptomatique', '""'];
    expect(decouperLigneCsv(valeurs.map(echapperCelluleCsv).join(';'))).toEqual(valeurs.map((v) => v.trim()));
  });
});

describe('decouperLigneCsv', () => {
  test.each<[string, string, string[]]>([
    ['"a;b";c', ';', ['a;b', 'c']],
    ['  a ;  b  ', ';', ['a', 'b']],
    ['a;b;', ';', ['a', 'b', '']],
    ['', ';', ['']],
    ['"x""y";z', ';', ['x"y', 'z']],
    ['a,b;c', ',', ['a', 'b;c']],
    ['"non fermé;c', ';', ['non fermé;c']],
    ['un"deux"trois', ';', ['undeuxtrois']],
    ['"a""";"""b"', ';', ['a"', '"b']],
    ['""', ';', ['']],
    [';', ';', ['', '']],
    [' "x" y ;z', ';', ['x y', 'z']],
  ])('%j (séparateur %j)', (ligne, sep, attendu) => {
    expect(decouperLigneCsv(ligne, sep)).toEqual(attendu);
  });
});

test('cellule de plusieurs Mo entre guillemets, avec séparateurs et guillemets doublés', () => {
  const gros = 'x;'.repeat(500_000) + '""' + 'y'.repeat(1_000_000);
  const cellules = decouperLigneCsv(`debut;"${gros}";fin`);
  expect(cellules).toHaveLength(3);
  expect(cellules[1]).toBe('x;'.repeat(500_000) + '"' + 'y'.repeat(1_000_000));
  expect(cellules[2]).toBe('fin');
});
