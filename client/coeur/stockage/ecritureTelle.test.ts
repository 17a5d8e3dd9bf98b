import 'fake-indexeddb/auto';
import { beforeEach, expect, test } from 'vitest';
import { db } from './base';
import { lireFichesParTranches } from './ecritureTelle';
import { baseNeuve } from './outilsTest';
import type { FicheModule } from './types';

beforeEach(baseNeuve);

test.each([0, 1, 4, 5, 6, 23])('lecture par tranches de 5 : %i fiches, toutes, une fois chacune, formation comprise', async (n) => {
  const fiches = Array.from({ length: n }, (_, i) => ({ id: `id-${String(i).padStart(3, '0')}`, est_formation: i % 2 === 0 }) as unknown as FicheModule);
  await db.fiches('dossiers_meres_ptme').bulkPut([...fiches].reverse());
  expect(await lireFichesParTranches('dossiers_meres_ptme', 5)).toEqual(fiches);
});
