import { describe, expect, test } from 'vitest';
import type { TypeChamp } from '../catalogue/types';
import { formaterMontant, formaterNombreSaisie, lireNombreSaisie } from './nombres';

describe('formaterNombreSaisie', () => {
  test.each<[unknown, TypeChamp, boolean, string]>([
    [1234567, 'entier', false, '1 234 567'],
    [-1234.9, 'montant', false, '-1 235'],
    [2500.5, 'montant', false, '2 501'],
    [2500.5, 'montant', true, '2500,5'],
    [-1234.9, 'entier', false, '-1 234'],
    ['25 000', 'montant', false, '25 000'],
    ['25000', 'montant', true, '25000'],
    [25000, 'montant', true, '25000'],
    ['12,7', 'entier', false, '12'],
    ['1\u00A0000', 'entier', false, '1 000'],
    ['1\u202F000', 'montant', false, '1 000'],
    ['abc', 'montant', false, 'abc'],
    ['   ', 'montant', false, '   '],
    ['', 'montant', false, ''],
    [null, 'entier', false, ''],
    [undefined, 'entier', true, ''],
    [0, 'entier', false, '0'],
    [-0.5, 'entier', false, '0'],
    [999, 'entier', false, '999'],
    [1e21, 'montant', false, '1 000 000 000 000 000 000 000'],
    [10.5, 'decimal', true, '10,5'],
  ])('%j (%s, focalisé %s) → %j', (valeur, type, focalise, attendu) => {
    expect(formaterNombreSaisie(valeur, type, focalise)).toBe(attendu);
  });

  test('décimal : format français, au plus 4 décimales, sans espace insécable U+00A0', () => {
    expect(formaterNombreSaisie('10,5', 'decimal', false)).toBe('10,5');
    expect(formaterNombreSaisie(3.14159, 'decimal', false)).toBe('3,1416');
    const grand = formaterNombreSaisie(1234567.5, 'decimal', false);
    expect(grand).not.toContain('\u00A0');
    expect(grand.replace(/\s/g, ' ')).toBe('1 234 567,5');
  });
});

describe('lireNombreSaisie : une seule règle de lecture (formulaire et import CSV), la virgule est décimale', () => {
  // Jamais de montant multiplié par 10 ou 100 en silence ; une fraction dans un entier est refusée.
  test.each<[string, TypeChamp, number | '' | 'refus']>([
    ['2 500,50', 'montant', 2500.5],
    ['2\u00A0500,50', 'montant', 2500.5],
    ['2\u202F500,5', 'montant', 2500.5],
    ['2500.5', 'montant', 2500.5],
    ['2.500,50', 'montant', 2500.5],
    ['1,5', 'montant', 1.5],
    [',5', 'montant', 0.5],
    ['12 500', 'montant', 12500],
    ['12 500 FCFA', 'montant', 12500],
    ['-5', 'montant', -5],
    ['2 500,', 'montant', 2500],
    ['1,5', 'decimal', 1.5],
    ['10,25', 'decimal', 10.25],
    ['12 500', 'entier', 12500],
    ['-5', 'entier', -5],
    ['4', 'entier', 4],
    ['4,0', 'entier', 4],
    ['4,', 'entier', 4],
    ['1,5', 'entier', 'refus'],
    ['2 500,50', 'entier', 'refus'],
    ['1.5', 'entier', 'refus'],
    ['1-2', 'montant', ''],
    ['1,5,3', 'decimal', ''],
    ['1.2.3', 'montant', ''],
    ['--5', 'entier', ''],
    ['-', 'entier', ''],
    ['.', 'decimal', ''],
    ['-.', 'decimal', ''],
    ['', 'montant', ''],
    ['abc', 'montant', ''],
    ['0', 'entier', 0],
  ])('%j (%s) → %j', (texte, type, attendu) => {
    const lu = lireNombreSaisie(texte, type);
    if (attendu === 'refus') expect(lu).toEqual({ ok: false });
    else expect(lu).toEqual({ ok: true, valeur: attendu });
  });
});

describe('formaterMontant', () => {
  test.each<[unknown, string]>([
    [1234567.5, '1 234 568 FCFA'],
    [0, '0 FCFA'],
    ['', '0 FCFA'],
    ['abc', '0 FCFA'],
    [undefined, '0 FCFA'],
    [-1000000, '-1 000 000 FCFA'],
    [-2.5, '-2 FCFA'],
    [2.5, '3 FCFA'],
    [-0.4, '0 FCFA'],
    [999.5, '1 000 FCFA'],
    ['7500', '7 500 FCFA'],
    [NaN, '0 FCFA'],
    [Infinity, '0 FCFA'],
  ])('%j → %j', (valeur, attendu) => {
    expect(formaterMontant(valeur)).toBe(attendu);
  });

  test('libellé de devise de l’organisme', () => {
    expect(formaterMontant(15000, 'CDF')).toBe('15 000 CDF');
  });
});
