// Ce que la liste attend de la barre d'alignement : le réglage lui-même vit avec les documents.
import type { CSSProperties } from 'react';

/** Identifiant de ligne réservé à l'en-tête dans les réglages de cellules. */
export const LIGNE_ENTETE = '__header__';

export const INFOBULLE_ENTETE_ALIGNER = 'Cliquer pour aligner cette colonne';
export const INFOBULLE_ENTETE_TRIER = 'Cliquer pour trier (double-clic pour aligner)';

/** La cellule ou l'en-tête visé par la barre d'alignement. */
export interface CibleAlignement {
  idLigne: string;
  cle: string;
  entete: boolean;
  libelleColonne: string;
  /** Position (à partir de 1) de la ligne dans la liste affichée ; 0 pour un en-tête. */
  position: number;
}

export interface AlignementListe {
  actif: boolean;
  /** Un clic : vrai quand la barre l'a pris (sinon un clic d'en-tête trie la liste). */
  cliquer(cible: CibleAlignement): boolean;
  doubleCliquer(cible: CibleAlignement): void;
  /** Style d'une cellule de la liste à l'écran (en-tête : idLigne = LIGNE_ENTETE). */
  styleCellule(idLigne: string, cle: string): CSSProperties;
  estCiblee(idLigne: string, cle: string): boolean;
}
