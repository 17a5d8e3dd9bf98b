import { describe, expect, test } from 'vitest';
import { IndexRecherche, normaliserRecherche, texteRechercheFiche } from './recherche';
import { cleDate, trierFiches } from './tri';
import { baseIndicateurs, basculerTri, calculerListeVisible, preparerFichesChargees, seulementExemples } from './listeVisible';
import { TOUS, type Fiche } from './types';

const fiches: Fiche[] = [
  { id: 'a1b2c3', code: 'DOS-1', date: '15/01/2026', montant: 1500, statut: 'Suivi prénatal actif', observations: 'Enceinte', cree_le: '2026-01-15T08:00:00.000Z', est_exemple: false },
  { id: 'd4e5f6', code: 'DOS-2', date: '20/12/2025', montant: '', statut: 'Transférée', observations: 'ENCEINTE de 6 mois', cree_le: '2025-12-20T08:00:00.000Z', est_exemple: false },
  { id: 'g7h8i9', code: 'DOS-3', date: '01/02/2026', montant: 200, statut: 'Transférée', observations: 'Élodie', est_exemple: true },
  { id: 'j0k1l2', code: 'dos-4', date: '15/01/2026', montant: 1500, statut: 'À relancer' },
];

const visibles = (criteres: Parameters<typeof calculerListeVisible>[1]) =>
  calculerListeVisible(fiches, criteres, new IndexRecherche()).map((f) => f.id);

describe('recherche', () => {
  test.each([
    ['enceinte', ['a1b2c3', 'd4e5f6']],
    ['  ENCEINTE ', ['a1b2c3', 'd4e5f6']],
    ['prenatal', ['a1b2c3']],
    ['élodie', ['g7h8i9']],
    ['e5f', ['d4e5f6']],
    ['2025-12-20', ['d4e5f6']],
    ['1500', ['a1b2c3', 'j0k1l2']],
    ['', ['a1b2c3', 'd4e5f6', 'g7h8i9', 'j0k1l2']],
    ['introuvable', []],
  ])('« %s » trouve %j', (texte, attendu) => {
    expect(visibles({ recherche: texte, filtreStatut: TOUS })).toEqual(attendu);
  });

  test('normalisation : décomposition, accents retirés, minuscules, bords', () => {
    expect(normaliserRecherche('  Éléphant À Noël ')).toBe('elephant a noel');
    expect(texteRechercheFiche({ a: 'X', b: undefined, c: 3, d: true })).toBe('x  3 true');
  });

  test('le texte préparé suit la version de la fiche et se réutilise après rechargement', () => {
    const index = new IndexRecherche();
    const v1 = { id: 'x', op_uuid: 'o1', version_enregistrement: 1, nom: 'Awa' };
    expect(index.texte(v1)).toContain('awa');
    expect(index.texte({ ...v1 })).toContain('awa');
    const v2 = { id: 'x', op_uuid: 'o2', version_enregistrement: 2, nom: 'Bintou' };
    expect(index.texte(v2)).toContain('bintou');
    expect(index.texte(v2)).not.toContain('awa');
  });
});

describe('filtre de statut', () => {
  test.each([
    [TOUS, ['a1b2c3', 'd4e5f6', 'g7h8i9', 'j0k1l2']],
    ['Transférée', ['d4e5f6', 'g7h8i9']],
    ['Transférée ', []],
  ])('%j garde %j', (filtre, attendu) => {
    expect(visibles({ recherche: '', filtreStatut: filtre, cleStatut: 'statut' })).toEqual(attendu);
  });
  test('filtre et recherche se combinent', () => {
    expect(visibles({ recherche: 'enceinte', filtreStatut: 'Transférée', cleStatut: 'statut' })).toEqual(['d4e5f6']);
  });
});

describe('tri', () => {
  test.each([
    ['date', 'date', 'asc', ['d4e5f6', 'a1b2c3', 'j0k1l2', 'g7h8i9']],
    ['date', 'date', 'desc', ['g7h8i9', 'a1b2c3', 'j0k1l2', 'd4e5f6']],
    ['montant', 'nombre', 'asc', ['d4e5f6', 'g7h8i9', 'a1b2c3', 'j0k1l2']],
    ['montant', 'nombre', 'desc', ['a1b2c3', 'j0k1l2', 'g7h8i9', 'd4e5f6']],
    ['statut', 'texte', 'asc', ['j0k1l2', 'a1b2c3', 'd4e5f6', 'g7h8i9']],
    ['code', 'texte', 'asc', ['a1b2c3', 'd4e5f6', 'g7h8i9', 'j0k1l2']],
  ] as const)('%s (%s) %s', (cle, nature, sens, attendu) => {
    expect(trierFiches(fiches, cle, nature, sens).map((f) => f.id)).toEqual(attendu);
  });

  test('les ex æquo gardent l’ordre de chargement dans les deux sens', () => {
    const egaux = [{ id: '1', v: 'b' }, { id: '2', v: 'a' }, { id: '3', v: 'b' }, { id: '4', v: 'B' }];
    expect(trierFiches(egaux, 'v', 'texte', 'asc').map((f) => f.id)).toEqual(['2', '1', '3', '4']);
    expect(trierFiches(egaux, 'v', 'texte', 'desc').map((f) => f.id)).toEqual(['4', '1', '3', '2']);
    expect(trierFiches([{ id: 'x', n: 'abc' }, { id: 'y', n: -1 }, { id: 'z' }], 'n', 'nombre', 'asc').map((f) => f.id)).toEqual(['y', 'x', 'z']);
  });

  test('collation française : accents et casse ne dominent pas l’ordre', () => {
    const mots = ['zèbre', 'Éric', 'eric', 'écho', 'Abel'].map((v, i) => ({ id: String(i), v }));
    expect(trierFiches(mots, 'v', 'texte', 'asc').map((f) => f.v)).toEqual(['Abel', 'écho', 'eric', 'Éric', 'zèbre']);
  });

  test('cleDate ne transforme que JJ/MM/AAAA', () => {
    expect(cleDate('20/12/2025')).toBe('2025-12-20');
    expect(cleDate('2025-12-20')).toBe('2025-12-20');
    expect(cleDate(undefined)).toBe('');
  });

  test('basculerTri : même colonne inverse, autre colonne croissant', () => {
    expect(basculerTri('a', { colonne: 'a', sens: 'asc' })).toEqual({ colonne: 'a', sens: 'desc' });
    expect(basculerTri('a', { colonne: 'a', sens: 'desc' })).toEqual({ colonne: 'a', sens: 'asc' });
    expect(basculerTri('b', { colonne: 'a', sens: 'desc' })).toEqual({ colonne: 'b', sens: 'asc' });
  });
});

describe('base des indicateurs', () => {
  const reelle = { id: 'r', est_exemple: false };
  const ex = (n: number) => ({ id: `ex-${n}`, est_exemple: true });
  test.each([
    [[reelle, ex(1), ex(2), ex(3)], ['r']],
    [[ex(1), ex(2), ex(3)], ['ex-1', 'ex-2', 'ex-3']],
    [[], []],
  ])('%j → %j', (liste, attendu) => {
    expect(baseIndicateurs(liste).map((f) => f.id)).toEqual(attendu);
  });
  test('« (exemples) » seulement pour une liste non vide faite d’exemples', () => {
    expect(seulementExemples([ex(1)])).toBe(true);
    expect(seulementExemples([ex(1), reelle])).toBe(false);
    expect(seulementExemples([])).toBe(false);
  });
});

test('chargement : espace opérationnel ou de formation, plus récent d’abord', () => {
  const brutes = [
    { id: 'a', modifie_le: '2026-01-01T00:00:00.000Z' },
    { id: 'b', modifie_le: '2026-03-01T00:00:00.000Z', est_formation: false },
    { id: 'c', modifie_le: '2026-02-01T00:00:00.000Z', est_formation: true },
  ];
  expect(preparerFichesChargees(brutes, false).map((f) => f.id)).toEqual(['b', 'a']);
  expect(preparerFichesChargees(brutes, true).map((f) => f.id)).toEqual(['c']);
});
