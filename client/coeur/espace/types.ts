import type { ReactNode } from 'react';
import type { AlignementListe } from './alignementListe';
import type { DefinitionModule } from '../catalogue/types';
import type { ProprietesEspaceModule } from '../socle/contratsEcrans';
import type { Fiche } from './liste/types';

export type { SousVue } from '../socle/contratsEcrans';

export interface ResultatAction {
  ok: boolean;
  message?: string;
  record?: Fiche;
  conflit?: boolean;
}

/** Contexte d'écriture commun à la liste, au formulaire et à la fiche. */
export interface ContexteModule {
  module: DefinitionModule;
  utilisateur: string;
  formation: boolean;
  /** Mode collaborateur : tables reçues et soumission à l'appareil maître. */
  collaborateur?: {
    tables: NonNullable<ProprietesEspaceModule['tablesCollaborateur']>;
    soumettre: NonNullable<ProprietesEspaceModule['soumettreChangement']>;
  };
}

type Message = (texte: string) => void;

/** Emplacements laissés aux documents (aperçu, fiche vierge, orientation, alignement, impression). */
export interface EmplacementsDocuments {
  /** Outils ajoutés à la rangée d'outils de la liste, après « CSV ». */
  outilsListe?: (contexte: { module: DefinitionModule; visibles: readonly Fiche[]; fermerOutils: () => void; setMessage: Message }) => ReactNode;
  /** Bouton « Exporter PDF sélection » de la barre de sélection. */
  selection?: (contexte: { module: DefinitionModule; selection: readonly Fiche[]; setMessage: Message }) => ReactNode;
  /** Actions de document de la fiche (orientation, aperçu, impression, export PDF). */
  actionsFiche?: (contexte: { module: DefinitionModule; fiche: Fiche; setMessage: Message }) => ReactNode;
  /** Barre d'alignement, au-dessus du tableau quand elle est allumée. */
  barreTableau?: () => ReactNode;
  /** Calque de document (aperçu), placé une fois au-dessus de l'espace ; le retour le ferme d'abord. */
  calque?: ReactNode;
  calqueOuvert?: boolean;
  fermerCalque?: () => void;
  /** Alignement cellule par cellule : styles, cible, clics et doubles clics du tableau. */
  alignement?: AlignementListe;
  /** Réglages de cellule d'un tableau (alignement), par colonne. */
  reglageCellule?: (idModule: string, cle: string) => { horizontal?: string; vertical?: string; padding?: string } | undefined;
}

export type ProprietesEspace = ProprietesEspaceModule & { documents?: EmplacementsDocuments };
