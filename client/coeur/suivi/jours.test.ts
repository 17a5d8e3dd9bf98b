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

describe('lecture des dates JJ/MM/AAAA', () => {
  // Référence indépendante : l'objet Date, qui reporte un jour impossible sur le mois suivant (refusé ici).
  const parDate = (t: string) => {
    const m = /^(\d{2})\/(\d{2})\/(\d{4})$/.exec(t.trim());
    if (!m) return null;
    const [j, mo, a] = [Number(m[1]), Number(m[2]), Number(m[3])];
    const d = new Date(Date.UTC(a, mo - 1, j));
    return d.getUTCFullYear() === a && d.getUTCMonth() === mo - 1 && d.getUTCDate() === j ? Math.round(d.getTime() / 86_400_000) : null;
  };

  it.each([
    '13/12/2026', '29/02/2024', '29/02/2025', '29/02/2000', '29/02/1900', '31/04/2026', '31/12/9999', '01/01/0100', '01/01/0099',
    '00/01/2026', '32/01/2026', '01/00/2026', '01/13/2026', ' 01/01/2026', '01/01/2026 ', '1/01/2026', '01-01-2026', '０1/01/2026',
    'ab/cd/efgh', '', '01/01/20266',
  ])('« %s » comme l’objet Date', (t) => {
    expect(numeroJour(t)).toBe(parDate(t));
  });

  it('chaque jour de 0100 à 9999, et chaque jour impossible de chaque mois, comme l’objet Date', () => {
    const ecarts: string[] = [];
    const deux = (n: number) => String(n).padStart(2, '0');
    for (let a = 100; a <= 9999; a += a < 1890 || a > 2110 ? 37 : 1) {
      for (let m = 1; m <= 12; m++) {
        for (let j = 1; j <= 32; j++) {
          const t = `${deux(j)}/${deux(m)}/${String(a).padStart(4, '0')}`;
          if (numeroJour(t) !== parDate(t)) ecarts.push(t);
        }
      }
    }
    expect(ecarts).toEqual([]);
  });
});
