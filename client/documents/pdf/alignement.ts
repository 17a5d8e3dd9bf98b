import { alignementParDefaut } from '../../coeur/champs/classification';
import type { TypeChamp } from '../../coeur/catalogue/types';
import type { ReglagesTableau } from '../preferences/reglagesTableau';
import { cleCellule } from '../preferences/reglagesTableau';
import type { AlignementH, AlignementV, Densite } from './types';

export interface AlignementResolu {
  h: AlignementH;
  v: AlignementV;
  pad: Densite;
}

/** La cellule l'emporte sur la colonne, la colonne sur les valeurs par défaut. */
export function resoudreAlignement(
  reglages: ReglagesTableau | null | undefined,
  idLigne: string,
  cleColonne: string,
  typeChamp: TypeChamp,
): AlignementResolu {
  const cellule = reglages?.cellules[cleCellule(idLigne, cleColonne)];
  const colonne = reglages?.colonnes[cleColonne];
  return {
    h: cellule?.h ?? colonne?.h ?? (alignementParDefaut(cleColonne, typeChamp) as AlignementH),
    v: cellule?.v ?? colonne?.v ?? 'middle',
    pad: cellule?.pad ?? colonne?.pad ?? reglages?.densiteGlobale ?? 'normal',
  };
}
