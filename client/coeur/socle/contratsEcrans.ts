// Ce que le shell passe aux écrans qu'il monte (espace de travail des modules, tableau de bord, écrans secondaires).
import type { DefinitionModule } from '../catalogue';
import type { FicheModule } from '../stockage/types';
import type { Structure } from '../structure';
import type { Compte } from '../droits/compte';
import type { Permissions, Role } from '../droits/roles';
import type { ReactNode } from 'react';
import type { Ecran } from './destinations';
import type { ContratConflits } from './conflits';
import type { EtatPartage } from './etatPartage';

export type SousVue = 'liste' | 'formulaire' | 'fiche';

/** Changement soumis à l'appareil maître en mode collaborateur (le contenu exact appartient au mode collaborateur). */
export interface ChangementCollaborateur {
  type: 'upsert' | 'delete';
  table: string;
  id: string;
  op_uuid: string;
  base_version?: number;
  record?: FicheModule;
}

export interface ReponseSoumission {
  ok: boolean;
  conflit?: boolean;
  horsLigne?: boolean;
  message?: string;
  record?: FicheModule;
}

/** Propriétés de l'espace de travail d'un module. */
export interface ProprietesEspaceModule {
  module: DefinitionModule;
  identifiant: string;
  role: Role | string;
  devise: string;
  structure: Structure;
  modeFormation: boolean;
  /**
   * Numéro d'ouverture du module, augmenté à chaque fois qu'on le choisit (même s'il est déjà affiché) :
   * l'espace revient alors vraiment à sa liste.
   */
  entree?: number;
  /** Mode collaborateur : tables reçues de l'appareil maître, par nom de table. */
  tablesCollaborateur?: Readonly<Record<string, readonly FicheModule[]>>;
  /** Mode collaborateur : soumet un changement à l'appareil maître. */
  soumettreChangement?: (changement: ChangementCollaborateur) => Promise<ReponseSoumission>;
  surFormulaireModifie(modifie: boolean): void;
  /** Sous-vue affichée, avec son titre (« Nouveau — … », « Modifier — … », « Fiche — … » ou le nom du module). */
  surSousVue(sousVue: SousVue, titre: string): void;
  /** « S'entraîner sur ce formulaire » : passe en mode formation pour ce module. */
  surPratiquer(moduleId: string): void;
  surDonneesModifiees(): void;
  /** Fiche à ouvrir dès l'arrivée dans le module (relances, rapport), par `id`. */
  ficheDemandee?: string;
  /** La fiche demandée a été ouverte (ou cherchée en vain) : la demande est consommée. */
  surFicheDemandeeOuverte?(): void;
}

/** Propriétés du tableau de bord. */
export interface ProprietesAccueil {
  structure: Structure;
  compte: Compte | null;
  permissions: Permissions;
  modeCollaborateur: boolean;
  /** Mode collaborateur : l'appareil maître répond. */
  collaborateurEnLigne: boolean;
  /** Mode collaborateur : tables reçues du poste maître (relances du jour comptées dessus). */
  tablesCollaborateur?: ProprietesEspaceModule['tablesCollaborateur'];
  /** Nombre de fiches par `id` de module (fiches de formation exclues). */
  comptages: Readonly<Record<string, number>>;
  recompter(): void;
  ouvrirModule(moduleId: string): void;
  allerA(ecran: Ecran): void;
  telephone: boolean;
  /** Dernière sauvegarde, rappel et échec de la sauvegarde automatique (propriétaire et gestionnaires). */
  rappelSauvegarde?: ReactNode;
}

/** Propriétés communes des écrans secondaires (journal, aide, à propos, paramètres, équipe, formation). */
export interface ProprietesEcranSecondaire {
  compte: Compte | null;
  permissions: Permissions;
  structure: Structure;
  modeCollaborateur: boolean;
  telephone: boolean;
  ouvrirModule(moduleId: string): void;
  allerA(ecran: Ecran): void;
  recompter(): void;
  /** Liste des conflits en attente du shell (imports de paquets). */
  conflits?: ContratConflits;
  /** État tenu par le shell (invitations, partage sur le réseau local, structure en usage) ; absent avant le démarrage. */
  partage?: EtatPartage;
}

/** Propriétés de l'écran de formation. */
export interface ProprietesFormation {
  modules: readonly DefinitionModule[];
  /** L'apprenant : le nom complet du compte connecté. */
  apprenant: string;
  /** « S'entraîner en mode formation » : passe en mode formation et ouvre le module. */
  sEntrainer(moduleId: string): void;
}

/** Une carte de l'écran des paramètres, montée par un autre domaine (sauvegarde, rapports…). */
export interface SectionParametres {
  /** Identifiant unique, sert d'ancre. */
  id: string;
  /** Libellé de l'onglet d'ancre sur téléphone ; absent : pas d'onglet. */
  onglet?: string;
  /** La carte ; `afficherMessage` écrit dans la ligne de message de l'écran. */
  rendre(afficherMessage: (message: string) => void): ReactNode;
}

/** Propriétés de l'écran des paramètres. */
export interface ProprietesParametres extends ProprietesEcranSecondaire {
  /** Remplace en mémoire l'identité en usage : tous les écrans et documents la montrent aussitôt. */
  definirStructure(structure: Structure): void;
  /** Échange immédiat avec le serveur du réseau local ; sans effet quand le partage est arrêté. */
  declencherEchange?(): void;
  /** Boutons de sauvegarde chiffrée, montés dans le bloc d'affichage. */
  rendreSauvegarde?(afficherMessage: (message: string) => void): ReactNode;
  /** Cartes ajoutées en fin d'écran, dans l'ordre donné. */
  sectionsSupplementaires?: readonly SectionParametres[];
}
