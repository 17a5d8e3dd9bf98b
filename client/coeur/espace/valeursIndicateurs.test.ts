import { describe, expect, test } from 'vitest';
import { catalogue } from '../catalogue';
import { baseIndicateurs } from './liste/listeVisible';
import type { Fiche } from './liste/types';
import { valeursIndicateurs } from './valeursIndicateurs';
import { MoteurListe } from './liste/moteur';
import { clesLocales } from './liste/clesDistantes';
import { TOUS } from './liste/types';

// Les indicateurs additionnés fiche par fiche rendent exactement ce que les formules rendent sur la base des
// indicateurs (fiches réelles, ou exemples seuls).

const premier = (m: (typeof catalogue)[number]) => m.champs.find((c) => c.cle === 'statut')?.options?.[0] ?? '';

function cas(m: (typeof catalogue)[number]): [string, Fiche[]][] {
  const reelle = (id: string, v: Record<string, unknown>): Fiche => ({ id, est_exemple: false, ...v });
  const exemple = (id: string, v: Record<string, unknown>): Fiche => ({ id, est_exemple: true, ...v });
  return [
    ['vide', []],
    ['exemples seuls', [exemple('e1', { statut: premier(m), montant_total: 1000, reste_a_payer: 300 }), exemple('e2', { montant_total: '250' })]],
    [
      'réelles et exemples mêlés',
      [
        exemple('e1', { statut: premier(m), montant_total: 1000 }),
        reelle('r1', { statut: premier(m), montant_total: 0.1, reste_a_payer: 0.2 }),
        reelle('r2', { statut: 'Annulée', montant_total: 9000, reste_a_payer: 9000 }),
        reelle('r3', { statut: `${premier(m)} `, montant_total: '0.7', reste_a_payer: 'x' }),
        reelle('r4', {}),
      ],
    ],
  ];
}

describe('valeurs des indicateurs', () => {
  test.each(catalogue.map((m) => [m.id, m] as const))('%s : mêmes valeurs que les formules, ensemble par ensemble', (_id, m) => {
    for (const [nom, visibles] of cas(m)) {
      const attendu = m.indicateurs.map((ind) => ind.formule(baseIndicateurs(visibles)));
      expect(valeursIndicateurs(m, visibles), nom).toEqual(attendu);
    }
  });

  test("une fiche réécrite compte avec ses nouvelles valeurs", () => {
    const m = catalogue[0];
    const avant: Fiche = { id: 'a', statut: premier(m), montant_total: 100 };
    expect(valeursIndicateurs(m, [avant])).toEqual([100, 0, 1, 1]);
    const apres: Fiche = { ...avant, statut: 'Annulée' };
    expect(valeursIndicateurs(m, [apres])).toEqual([0, 0, 0, 1]);
  });

  test('sommes faites par le moteur de la liste : recherche, filtre, tri, puis après des écritures', async () => {
    const m = catalogue[0];
    const statuts = [premier(m), 'Annulée', 'Transférée'];
    const fiches: Fiche[] = Array.from({ length: 40 }, (_, i) => ({
      id: `f${String(i).padStart(2, '0')}`,
      modifie_le: `2026-01-${String((i % 28) + 1).padStart(2, '0')}T00:00:00.000Z`,
      est_exemple: i % 7 === 0,
      statut: statuts[i % 3],
      nom: i % 2 ? 'Awa Traoré' : 'Bintou',
      date_inclusion: `${String((i % 27) + 1).padStart(2, '0')}/0${(i % 9) + 1}/2026`,
      montant_total: i % 5 === 0 ? String(0.1 * i) : 0.1 * i,
      reste_a_payer: i % 4 === 0 ? '' : 0.3 * i,
    }));
    const moteur = new MoteurListe(clesLocales, 1000);
    moteur.definirIndicateurs(m.indicateurs.map((ind) => ind.parFiche));
    moteur.remplacer(fiches);
    const criteres = [
      { recherche: '', filtreStatut: TOUS },
      { recherche: 'traore', filtreStatut: TOUS, tri: { cle: 'date_inclusion', nature: 'date' as const, sens: 'desc' as const } },
      { recherche: '', filtreStatut: 'Annulée', cleStatut: 'statut' },
      { recherche: 'bintou', filtreStatut: premier(m), cleStatut: 'statut', tri: { cle: 'montant_total', nature: 'nombre' as const, sens: 'asc' as const } },
      { recherche: 'introuvable', filtreStatut: TOUS },
    ];
    const verifier = async () => {
      for (const c of criteres) {
        const rendues = await moteur.calculer(c);
        expect(moteur.sommes(rendues), JSON.stringify(c)).toEqual(m.indicateurs.map((ind) => ind.formule(baseIndicateurs(rendues))));
      }
    };
    await verifier();
    // Une fiche réécrite, une supprimée, une ajoutée : les parts suivent.
    moteur.appliquer([{ ...fiches[3], montant_total: 1234.5, est_exemple: false }, { id: 'neuve', statut: premier(m), nom: 'Bintou', montant_total: 7 }], ['f05'], () => true);
    await verifier();
  });
});
