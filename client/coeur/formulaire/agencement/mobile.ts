import { presentationChamp } from '../../champs';
import type { DefinitionChamp } from '../../catalogue/types';
import { compatibleDemiColonne, largeurEstimeeEm } from './largeur';
import type { ChampAgencable, ColonneMobile } from './types';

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

/** Colonne de téléphone de chaque champ, d'après la largeur estimée de son libellé affiché. */
export function agencementMobile(
  champs: readonly (ChampAgencable & Pick<DefinitionChamp, 'type'>)[],
  devise = 'FCFA',
): Record<string, ColonneMobile> {
  return apparierMobile(
    champs.map((champ) => {
      const libelle = presentationChamp(champ, devise).label + (champ.obligatoire ? ' *' : '');
      return { cle: champ.cle, compatible: compatibleDemiColonne(champ, largeurEstimeeEm(libelle)) };
    }),
  );
}
