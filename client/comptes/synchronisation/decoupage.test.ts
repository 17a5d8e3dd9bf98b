import { expect, test } from 'vitest';
import { decouperPaquet, FICHES_PAR_LOT } from './decoupage';

test('lots de fiches dans l’ordre du paquet et du catalogue ; paquet invalide → null', () => {
  const fiches = Array.from({ length: 2 * FICHES_PAR_LOT + 1 }, (_, i) => ({ id: `f${i}`, n: i }));
  const texte = JSON.stringify({
    tables: { observance_visites_communaute: [{ id: 'o' }], dossiers_meres_ptme: fiches, inconnue: [1] },
    tombstones: [{ table: 'dossiers_meres_ptme', id: 'x' }, { table: 't', id: 'x' }],
  });
  const paquet = decouperPaquet(texte);
  // Le marqueur d'une table inconnue n'est pas gardé.
  expect(paquet?.marqueurs).toEqual([{ table: 'dossiers_meres_ptme', id: 'x' }]);
  expect(paquet?.tables.map((t) => [t.table, t.lots.length])).toEqual([
    ['dossiers_meres_ptme', 3],
    ['observance_visites_communaute', 1],
  ]);
  expect(paquet?.tables[0].lots.flatMap((l) => JSON.parse(l))).toEqual(fiches);
  expect(decouperPaquet(texte.replace('"id":"f300"', '"id":300'))).toBeNull();
});
