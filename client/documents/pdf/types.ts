import type { Structure } from '../../coeur/structure/structure';

// Types partagés par le moteur de documents, l'aperçu et les préférences.

export type Orientation = 'portrait' | 'landscape';
export type TypeDocument = 'fiche' | 'liste' | 'vierge';
export type AlignementH = 'left' | 'center' | 'right';
export type AlignementV = 'top' | 'middle' | 'bottom';
export type Densite = 'compact' | 'normal' | 'confort';

export interface AlignementCellule {
  h?: AlignementH;
  v?: AlignementV;
  pad?: Densite;
}

/** Les membres de l'identité de l'organisme lus par les documents. */
export type StructureDocument = Pick<
  Structure,
  | 'nomOrganisme'
  | 'niveaux'
  | 'mentionsDroite'
  | 'villeSignature'
  | 'signataireTitre'
  | 'signataireNom'
  | 'signataireFonction'
  | 'afficherLogo'
  | 'apposerSignature'
  | 'apposerCachet'
  | 'logoDataUrl'
  | 'signatureDataUrl'
  | 'cachetDataUrl'
>;

export interface DocumentA4 {
  titre: string;
  reference?: string;
  dateDocument: string;
  structure: StructureDocument;
  entetes: string[];
  lignes: string[][];
  alignements: AlignementH[];
  alignementsEntetes?: AlignementCellule[];
  alignementsCellules?: AlignementCellule[][];
  largeursColonnes?: string[];
  densiteTableau?: Densite;
  signable: boolean;
  orientation?: Orientation;
}
