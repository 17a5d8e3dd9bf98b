import { describe, expect, it } from 'vitest';
import { ajouterMois, numeroJour, texteJour } from './jours';

describe('calcul des dates', () => {
  it.each([
    ['31/08/2026', 6, '28/02/2027'],
    ['31/01/2024', 1, '29/02/2024'],
    ['29/02/2024', 12, '28/02/2025'],
    ['15/11/2026', 2, '15/01/2027'],
    ['01/10/2026', 24, '01/10/2028'],
    ['31/12/1999', 2, '29/02/2000'],
    ['31/03/2100', -1, '28/02/2100'],
  ])('%s + %i mois = %s', (depart, mois, attendu) => {
    expect(texteJour(ajouterMois(numeroJour(depart)!, mois))).toBe(attendu);
  });

  it('texteJour relit chaque jour de 1900 à 2100 comme numeroJour l’a écrit', () => {
    const debut = numeroJour('01/01/1900')!;
    const fin = numeroJour('31/12/2100')!;
    for (let n = debut; n <= fin; n += 1) expect(numeroJour(texteJour(n))).toBe(n);
  });
});
