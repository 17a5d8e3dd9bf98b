import { afterEach, describe, expect, test } from 'vitest';
import { MoteurListe } from './moteur';
import { clesLocales } from './clesDistantes';
import { TOUS, type Fiche } from './types';

// Les textes de recherche se préparent quand la page est libre ; une recherche qui les attend ne dépend plus de ce
// moment (une page toujours occupée, sur un vieux poste, ne doit pas la laisser sans réponse).

const initial = globalThis.requestIdleCallback;
afterEach(() => {
  globalThis.requestIdleCallback = initial;
});

const fiches: Fiche[] = Array.from({ length: 2600 }, (_, i) => ({ id: `f${i}`, nom: i % 500 === 7 ? 'Bintou Koné' : 'Awa Traoré' }));

describe('préparation des textes', () => {
  test('page jamais libre : la recherche répond quand même', async () => {
    globalThis.requestIdleCallback = (() => 0) as typeof requestIdleCallback;
    const moteur = new MoteurListe(clesLocales, 10_000);
    moteur.remplacer(fiches);
    moteur.preparerRecherche();
    const rendues = await moteur.calculer({ recherche: 'kone', filtreStatut: TOUS });
    expect(rendues.map((f) => f.id)).toEqual(['f7', 'f507', 'f1007', 'f1507', 'f2007', 'f2507']);
  });

  test('page libre : les textes préparés au repos servent la recherche', async () => {
    globalThis.requestIdleCallback = ((rappel: IdleRequestCallback) => setTimeout(() => rappel({ didTimeout: false, timeRemaining: () => 20 }), 0)) as unknown as typeof requestIdleCallback;
    const moteur = new MoteurListe(clesLocales, 10_000);
    moteur.remplacer(fiches);
    moteur.preparerRecherche();
    const rendues = await moteur.calculer({ recherche: 'traore', filtreStatut: TOUS });
    expect(rendues).toHaveLength(2600 - 6);
  });
});
