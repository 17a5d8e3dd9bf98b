import { describe, expect, test } from 'vitest';
import { preparerFichesChargees } from './listeVisible';
import type { Fiche } from './types';

// Ordre de chargement (plus récemment modifiée d'abord, ex æquo dans l'ordre reçu) : le chemin rapide des instants
// de l'application et le chemin des textes rendent le même ordre que la comparaison des textes.

function reference(fiches: readonly Fiche[]): string[] {
  const cles = fiches.map((f) => String(f.modifie_le ?? ''));
  const ordre = fiches.map((_, i) => i);
  ordre.sort((i, j) => (cles[i] < cles[j] ? 1 : cles[i] > cles[j] ? -1 : i - j));
  return ordre.map((i) => String(fiches[i].id));
}

const instants = [
  '2026-01-15T08:00:00.000Z',
  '2026-01-15T08:00:00.000Z',
  '2026-01-15T08:00:00.001Z',
  '2025-12-31T23:59:59.999Z',
  '2026-01-16T00:00:00.000Z',
  '2026-01-15T18:30:00.000Z',
  '1999-03-01T00:00:00.000Z',
  '2026-01-15T08:00:00.000Z',
  '2026-02-30T00:00:00.000Z',
];

describe('ordre de chargement', () => {
  test.each([
    ['instants de l’application', instants],
    ['avec un instant sans millisecondes', [...instants, '2026-01-15T08:00:00Z']],
    ['avec des valeurs vides ou d’un autre type', [...instants, '', undefined, 20260101, '2026-01-15']],
  ])('%s', (_nom, valeurs) => {
    const fiches: Fiche[] = valeurs.map((modifie_le, i) => ({ id: `f${i}`, modifie_le, est_formation: false }));
    // Plusieurs ordres reçus : les ex æquo suivent chacun d'eux.
    for (const recues of [fiches, [...fiches].reverse(), [...fiches.slice(3), ...fiches.slice(0, 3)]]) {
      expect(preparerFichesChargees(recues, false).map((f) => String(f.id))).toEqual(reference(recues));
    }
  });

  test('fiches de formation mises à part', () => {
    const fiches: Fiche[] = instants.map((modifie_le, i) => ({ id: `f${i}`, modifie_le, est_formation: i % 2 === 0 }));
    expect(preparerFichesChargees(fiches, true).map((f) => f.id)).toEqual(reference(fiches.filter((f) => f.est_formation === true)));
  });
});
