import type { ColonneMobile } from './types';

/** Appariement sur téléphone : seuls deux champs compatibles consécutifs partagent une ligne. */
export function apparierMobile(champs: readonly { cle: string; compatible: boolean }[]): Record<string, ColonneMobile> {
  const resultat: Record<string, ColonneMobile> = {};
  let enAttente: string | null = null;
  for (const { cle, compatible } of champs) {
    if (compatible) {
      if (enAttente === null) {
        enAttente = cle;
      } else {
        resultat[enAttente] = 'half';
        resultat[cle] = 'half';
        enAttente = null;
      }
    } else {
      if (enAttente !== null) resultat[enAttente] = 'full';
      resultat[cle] = 'full';
      enAttente = null;
    }
  }
  if (enAttente !== null) resultat[enAttente] = 'full';
  return resultat;
}
