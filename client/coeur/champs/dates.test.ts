import { afterEach, describe, expect, test, vi } from 'vitest';
import { aujourdhuiFr, isoVersFr, masquerDateSaisie, selectionSegmentDate, validerDateFr, validerDateSaisie } from './dates';

const FORMAT = 'Format attendu : JJ/MM/AAAA (ex. 20/11/2026).';
const MOIS = 'Le mois doit être compris entre 01 et 12.';
const ANNEE = "L'année doit être comprise entre 1900 et 2100.";
const JOUR = 'Le jour doit être compris entre 01 et 31.';
const OBLIGATOIRE = 'La date est obligatoire (format JJ/MM/AAAA).';
const inexistante = (d: string) => `La date ${d} n'existe pas dans le calendrier.`;

describe('validerDateFr', () => {
  test.each<[string, string | { iso: string }]>([
    ['20/11/2026', { iso: '2026-11-20' }],
    ['  20/11/2026 ', { iso: '2026-11-20' }],
    ['29/02/2028', { iso: '2028-02-29' }],
    ['29/02/2000', { iso: '2000-02-29' }],
    ['01/01/1900', { iso: '1900-01-01' }],
    ['31/12/2100', { iso: '2100-12-31' }],
    ['29/02/2027', inexistante('29/02/2027')],
    ['29/02/1900', inexistante('29/02/1900')],
    ['31/04/2026', inexistante('31/04/2026')],
    ['00/01/2026', inexistante('00/01/2026')],
    [' 32/01/2026', inexistante('32/01/2026')],
    ['15/13/2026', MOIS],
    ['15/13/1800', MOIS],
    ['15/00/2026', MOIS],
    ['15/12/1899', ANNEE],
    ['15/12/2101', ANNEE],
    ['2/3/2026', FORMAT],
    ['20-11-2026', FORMAT],
    ['2026-11-20', FORMAT],
    ['20/11/26', FORMAT],
    ['', FORMAT],
    ['２０/11/2026', FORMAT],
  ])('%j', (texte, attendu) => {
    const r = validerDateFr(texte);
    if (typeof attendu === 'string') expect(r).toEqual({ valide: false, erreur: attendu });
    else expect(r).toEqual({ valide: true, iso: attendu.iso });
  });
});

describe('validerDateSaisie', () => {
  test.each<[string, boolean, string | null]>([
    ['', true, OBLIGATOIRE],
    ['   ', true, OBLIGATOIRE],
    ['', false, null],
    ['3', true, null],
    ['32', true, JOUR],
    ['00', true, JOUR],
    ['31/1', true, null],
    ['31/13', true, MOIS],
    ['3113', true, MOIS],
    ['31/00/2', true, MOIS],
    ['31/04/202', true, null],
    ['31/04/2026', true, inexistante('31/04/2026')],
    ['15/12/1899', false, ANNEE],
    ['20/11/2026', true, null],
  ])('%j (obligatoire %s)', (texte, obligatoire, erreur) => {
    const r = validerDateSaisie(texte, obligatoire);
    expect(r.valide).toBe(erreur === null);
    expect(r.erreur).toBe(erreur ?? undefined);
  });
});

describe('masque et conversions', () => {
  test.each([
    ['2026-11-20', '20/11/2026'],
    ['  2026-11-20T10:15:00.000Z', '20/11/2026'],
    ['20112026', '20/11/2026'],
    ['2/3/2026', '23/20/26'],
    ['2', '2'],
    ['20', '20'],
    ['201', '20/1'],
    ['2011', '20/11'],
    ['20112', '20/11/2'],
    ['2011202699', '20/11/2026'],
    ['ab12cd', '12'],
    ['', ''],
  ])('masquerDateSaisie(%j) = %j', (texte, attendu) => {
    expect(masquerDateSaisie(texte)).toBe(attendu);
  });

  test.each([
    ['2026-11-20', '20/11/2026'],
    ['2026-11-20T23:59:59Z', '20/11/2026'],
    ['20/11/2026', '20/11/2026'],
    [' 2026-11-20', ' 2026-11-20'],
    ['texte', 'texte'],
  ])('isoVersFr(%j) = %j', (texte, attendu) => {
    expect(isoVersFr(texte)).toBe(attendu);
  });

  test.each([
    [0, 0, 2],
    [2, 0, 2],
    [3, 3, 5],
    [5, 3, 5],
    [6, 6, 10],
    [10, 6, 10],
  ])('curseur %d → segment %d..%d', (pos, debut, fin) => {
    expect(selectionSegmentDate(pos)).toEqual({ debut, fin });
  });
});

describe('aujourdhuiFr', () => {
  afterEach(() => vi.useRealTimers());
  test('date locale à deux chiffres', () => {
    vi.useFakeTimers();
    vi.setSystemTime(new Date(2027, 0, 5, 23, 59));
    expect(aujourdhuiFr()).toBe('05/01/2027');
  });
});
