import { describe, expect, test } from 'vitest';
import attendus from './casListe.attendus.json';
import { FICHES_CAS, combinaisonsCas } from './casListe';
import { calculerListeVisible } from './listeVisible';
import { IndexRecherche, texteRechercheFiche } from './recherche';
import { MoteurListe, PreparateurTextes } from './moteur';
import { clesLocales } from './clesDistantes';
import { preparerFichesChargees } from './listeVisible';
import { TOUS, type Fiche } from './types';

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

// Le moteur de la liste (clés préparées, ordres gardés, masques de recherche réutilisés) contre le relevé.
// Les cas passent dans un seul moteur, dans l'ordre : chaque recherche part des masques laissés par les précédentes.
// Deux façons de servir la recherche : dans la page (petite liste, réponse immédiate) ou par une source distante
// qui répond plus tard (le travailleur d'une grande liste ; ici les mêmes calculs, rendus au tour suivant).
const distanteSimulee = () => ({ ...clesLocales(), chercherDirect: undefined });
const MODES = [
  ['dans la page', () => new MoteurListe()],
  ['source distante', () => new MoteurListe(distanteSimulee, 0)],
] as const;

describe.each(MODES)('moteur de la liste (%s) : mêmes résultats que le relevé', (_mode, nouveauMoteur) => {
  test('toutes les combinaisons, dans un même moteur', async () => {
    const moteur = nouveauMoteur();
    moteur.remplacer(FICHES_CAS);
    const ecarts: string[] = [];
    for (const { nom, criteres } of combinaisonsCas()) {
      const obtenu = ids(await moteur.calculer(criteres));
      if (obtenu !== ATTENDUS[nom]) ecarts.push(`${nom} : ${obtenu} au lieu de ${ATTENDUS[nom]}`);
    }
    expect(ecarts).toEqual([]);
  });

  test('le texte préparé vite est celui de la référence', () => {
    const p = new PreparateurTextes();
    const fiches: Fiche[] = [...FICHES_CAS, { a: 'Ǆemal ÉCOLE', b: 'ΟΔΟΣ Σ', c: 'ﬁn', d: 'İstanbul', e: '  bord  ' }, { x: '\u0065\u0301t\u00e9' }];
    for (const f of [...fiches, ...fiches]) expect(p.texte(f)).toBe(texteRechercheFiche(f));
  });
});

// Écritures, suppressions et imports appliqués au moteur ouvert : il doit rendre ce qu'un rechargement complet rendrait.
describe.each(MODES)('moteur de la liste (%s) après des écritures', (_mode, nouveauMoteur) => {
  const tableEnOrdreIds = (t: Map<string, Fiche>) => [...t.values()].sort((a, b) => (String(a.id) < String(b.id) ? -1 : 1));
  const criteresTestes = combinaisonsCas().filter((_, i) => i % 7 === 0);

  test.each([
    ['modification qui remonte en tête', [{ ...FICHES_CAS[8], nom: 'Abel Ngoma', modifie_le: '2026-04-01T00:00:00.000Z' }], []],
    ['création, nouvelle valeur de statut', [{ id: 'f13', nom: 'Nouvelle Élodie', montant: 7, statut: 'Décédée', date: '03/03/2026', modifie_le: '2026-04-02T00:00:00.000Z' }], []],
    ['suppressions', [], ['f01', 'f07', 'absente']],
    ['import : même date de modification, ordre des ids', [{ id: 'f00', nom: 'Zoé bis', modifie_le: '2026-02-01T00:00:00.000Z' }, { id: 'f99', nom: 'kone', modifie_le: '2026-02-01T00:00:00.000Z' }], ['f02']],
    ['fiche de formation écrite : hors de la liste', [{ ...FICHES_CAS[1], est_formation: true, modifie_le: '2026-05-01T00:00:00.000Z' }], []],
  ] as [string, Fiche[], string[]][])('%s', async (_nom, ecrites, supprimees) => {
    const moteur = nouveauMoteur();
    const table = new Map(FICHES_CAS.map((f) => [String(f.id), f]));
    moteur.remplacer(preparerFichesChargees(tableEnOrdreIds(table), false));
    // Des recherches et des tris déjà faits : leurs masques et ordres gardés doivent suivre l'écriture.
    for (const { criteres } of criteresTestes) await moteur.calculer(criteres);
    for (const id of supprimees) table.delete(id);
    for (const f of ecrites) table.set(String(f.id), f);
    moteur.appliquer(ecrites, supprimees, (f) => f.est_formation !== true);
    const rechargees = preparerFichesChargees(tableEnOrdreIds(table), false);
    expect(ids(moteur.toutes())).toBe(ids(rechargees));
    for (const { criteres } of criteresTestes) {
      expect(ids(await moteur.calculer(criteres))).toBe(ids(calculerListeVisible(rechargees, criteres, new IndexRecherche())));
    }
  });

  test('une recherche en cours pendant une écriture voit l’écriture', async () => {
    const moteur = nouveauMoteur();
    moteur.remplacer(FICHES_CAS);
    const criteres = { recherche: 'bintou', filtreStatut: TOUS };
    const avant = moteur.calculer(criteres);
    moteur.appliquer([], ['f12'], () => true);
    // Réponse encore en calcul : elle est refaite sur la liste écrite. Réponse immédiate : elle précédait l'écriture.
    if (avant instanceof Promise) expect(ids(await avant)).toBe('');
    else expect(ids(avant)).toBe('12');
    expect(ids(await moteur.calculer(criteres))).toBe('');
  });
});
