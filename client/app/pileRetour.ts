import { entreesEgales, type EntreeNavigation } from '../coeur/socle/destinations';

export const TAILLE_MAX_PILE = 40;

/** Empile l'entrée courante (sauf si elle égale la cible) ; au-delà de 40, la plus ancienne tombe. */
export function empiler(pile: readonly EntreeNavigation[], courante: EntreeNavigation, cible: EntreeNavigation): EntreeNavigation[] {
  if (entreesEgales(courante, cible)) return [...pile];
  const suite = [...pile, courante];
  return suite.length > TAILLE_MAX_PILE ? suite.slice(suite.length - TAILLE_MAX_PILE) : suite;
}
