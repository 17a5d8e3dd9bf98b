import { describe, expect, test } from 'vitest';
import { casesDuMois, dateDuJour, moisInitial } from './calendrier';

describe('calendrier', () => {
  test.each([
    ['20/11/2026', { annee: 2026, mois: 11 }],
    ['29/02/2028', { annee: 2028, mois: 2 }],
    ['31/04/2026', { annee: 2025, mois: 3 }],
    ['', { annee: 2025, mois: 3 }],
    ['15/06/1905', { annee: 1920, mois: 6 }],
    ['15/06/2099', { annee: 2050, mois: 6 }],
  ])('moisInitial(%j)', (valeur, attendu) => {
    expect(moisInitial(valeur, new Date(2025, 2, 14))).toEqual(attendu);
  });

  test.each([
    // novembre 2026 commence un dimanche : six cases vides
    [2026, 11, 6, 30],
    // février 2027 commence un lundi
    [2027, 2, 0, 28],
    [2028, 2, 1, 29],
    [2026, 3, 6, 31],
  ])('%d-%d : %d cases vides puis %d jours', (annee, mois, vides, jours) => {
    const cases = casesDuMois({ annee, mois });
    expect(cases.slice(0, vides).every((c) => c === null)).toBe(true);
    expect(cases[vides]).toBe(1);
    expect(cases.length - vides).toBe(jours);
    expect(cases.at(-1)).toBe(jours);
  });

  test('dateDuJour', () => {
    expect(dateDuJour(5, { annee: 2026, mois: 3 })).toBe('05/03/2026');
  });
});
