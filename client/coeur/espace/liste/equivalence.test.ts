import { describe, expect, test } from 'vitest';
import attendus from './casListe.attendus.json';
import { FICHES_CAS, combinaisonsCas } from './casListe';
import { calculerListeVisible } from './listeVisible';
import { IndexRecherche } from './recherche';

// Résultats relevés sur la liste d'avant les clés préparées (filtre, recherche, tri recalculés à chaque action) :
// toute nouvelle façon de calculer la liste doit rendre exactement les mêmes fiches dans le même ordre.
const ATTENDUS = attendus as Record<string, string>;
const ids = (fiches: readonly { id?: unknown }[]) => fiches.map((f) => String(f.id).slice(1)).join(' ');

describe('liste visible : mêmes résultats que la version de référence', () => {
  const cas = combinaisonsCas();
  test('le relevé couvre toutes les combinaisons du jeu de cas', () => {
    expect(Object.keys(ATTENDUS).sort()).toEqual(cas.map((c) => c.nom).sort());
  });

  test('quelques lignes du relevé, lues à la main', () => {
    expect(ATTENDUS['"ELODIE" | TOUS | sans tri']).toBe('01 02 11');
    // « Zoé » s'écrit « zoe » une fois normalisé ; « œ » ne se décompose pas.
    expect(ATTENDUS['"oe" | TOUS | sans tri']).toBe('06');
    expect(ATTENDUS['"œ" | TOUS | sans tri']).toBe('03 05');
    expect(ATTENDUS['"" | TOUS | montant nombre asc']).toBe('05 02 06 07 09 11 03 08 01 04 10 12');
    expect(ATTENDUS['"" | TOUS | date date desc']).toBe('11 03 01 04 06 10 07 02 12 08 05 09');
  });

  test.each(cas)('calcul direct : $nom', ({ nom, criteres }) => {
    expect(ids(calculerListeVisible(FICHES_CAS, criteres, new IndexRecherche()))).toBe(ATTENDUS[nom]);
  });
});
