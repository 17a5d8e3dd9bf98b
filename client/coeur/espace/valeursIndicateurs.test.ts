import { describe, expect, test } from 'vitest';
import { catalogue } from '../catalogue';
import { baseIndicateurs } from './liste/listeVisible';
import type { Fiche } from './liste/types';
import { valeursIndicateurs } from './valeursIndicateurs';

// Les indicateurs additionnés fiche par fiche rendent exactement ce que les formules rendent sur la base des
// indicateurs (fiches réelles, ou exemples seuls), y compris quand une même fiche revient réécrite.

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
      // Deux fois : la seconde lit les parts gardées.
      expect(valeursIndicateurs(m, visibles), nom).toEqual(attendu);
      expect(valeursIndicateurs(m, visibles), nom).toEqual(attendu);
    }
  });

  test('une fiche réécrite (objet neuf) compte avec ses nouvelles valeurs', () => {
    const m = catalogue[0];
    const avant: Fiche = { id: 'a', statut: premier(m), montant_total: 100 };
    expect(valeursIndicateurs(m, [avant])).toEqual([100, 0, 1, 1]);
    const apres: Fiche = { ...avant, statut: 'Annulée' };
    expect(valeursIndicateurs(m, [apres])).toEqual([0, 0, 0, 1]);
  });
});
