import { describe, expect, test } from 'vitest';
import type { FicheModule } from '../../coeur/stockage/types';
import { construirePaquet, serialiserPaquet } from './paquet';

describe('sérialisation du paquet par tranches', () => {
  test.each<[string, Record<string, FicheModule[]>, number]>([
    ['tables vides, aucun marqueur', {}, 0],
    [
      'fiches imbriquées, caractères à échapper, plus d’une tranche',
      {
        dossiers_meres_ptme: Array.from({ length: 1203 }, (_, i) => ({ id: `a${i}`, n: i, t: 'guillemet " et\nligne', l: [1, { x: null }], o: {} }) as unknown as FicheModule),
        depistage_pcr_nourrisson: [{ id: 'b', vide: [] } as unknown as FicheModule],
      },
      3,
    ],
  ])('%s : même texte que JSON.stringify indenté de deux espaces', async (_cas, tables, nbMarqueurs) => {
    const marqueurs = Array.from({ length: nbMarqueurs }, (_, i) => ({ table: 't', id: `m${i}`, deleted_at: 'x', deleted_by: 'y' }));
    const paquet = construirePaquet(tables, marqueurs, 'poste-a', '2026-12-13T10:00:00.000Z');
    let pauses = 0;
    const texte = await serialiserPaquet(paquet, async () => void pauses++);
    expect(texte).toBe(JSON.stringify(paquet, null, 2));
    expect(pauses).toBe(Math.floor((tables.dossiers_meres_ptme?.length ?? 0) / 500));
  });
});
