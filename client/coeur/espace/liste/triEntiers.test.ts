import { describe, expect, test } from 'vitest';
import { MoteurListe } from './moteur';
import { clesLocales } from './clesDistantes';
import { clesDatesNumeriques, trierFiches } from './tri';
import { rangsCollation, rangsSiPeuDeValeurs } from './cles';
import type { Fiche, SensTri } from './types';

// Tri par clés entières (dates JJ/MM/AAAA, rangs de collation) : même ordre que le tri de référence, ex æquo
// dans l'ordre de chargement dans les deux sens.

const dates = ['15/01/2026', '', '31/12/2025', '15/01/2026', '01/02/2026', '09/09/0999', '15/01/2026', '', '29/02/2024', '01/01/2026'];
const noms = ['Zoé', 'élodie', 'Élodie', 'abel', 'Abel', '', 'zoe', 'DOS-10', 'DOS-9', 'œil'];
const fiches: Fiche[] = dates.map((date, i) => ({ id: `f${String(i).padStart(2, '0')}`, date, nom: noms[i], modifie_le: '2026-01-01T00:00:00.000Z' }));

describe('tri par clés entières', () => {
  test.each([
    ['date', 'date', 'asc'],
    ['date', 'date', 'desc'],
    ['nom', 'texte', 'asc'],
    ['nom', 'texte', 'desc'],
  ] as const)('%s (%s, %s) : ordre de référence', async (cle, nature, sens: SensTri) => {
    const moteur = new MoteurListe(clesLocales, 1000);
    moteur.remplacer(fiches);
    const rendues = await moteur.calculer({ recherche: '', filtreStatut: 'TOUS', tri: { cle, nature, sens } });
    expect(rendues.map((f) => f.id)).toEqual(trierFiches(fiches, cle, nature, sens).map((f) => f.id));
  });

  test.each([
    [['01/02/2026', '', null, undefined], [20260202, 0, 0, 0]],
    [['1/2/2026'], null],
    [['2026-01-15'], null],
    [['01/02/2O26'], null],
    [[20260101], null],
    [['inconnue'], null],
  ])('clés de %j', (valeurs, attendu) => {
    const r = clesDatesNumeriques(valeurs);
    expect(r === null ? null : [...r]).toEqual(attendu);
  });

  test('rangs en un passage : mêmes rangs que la collation, rien au-delà de la limite', () => {
    const valeurs = [...noms, 'Élodie', 'ELODIE', 'DOS-10', '10', '9', 'Zoé', ''];
    expect([...(rangsSiPeuDeValeurs(valeurs, 100) as Float64Array)]).toEqual([...rangsCollation(valeurs)]);
    expect(rangsSiPeuDeValeurs(valeurs, 5)).toBeNull();
  });
});
