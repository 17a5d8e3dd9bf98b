// État partagé par les écrans et tenu par le shell : invitations, état du partage sur le réseau local,
// structure en usage. Les écrans le lisent et le changent par ces setters, jamais en important le shell.
import type { EtatServeurLan } from '../hote/serveurLan';
import type { Structure } from '../structure';

export type StatutInvitation = 'active' | 'consommee' | 'annulee' | string;

/** Invitation d'équipe de 15 minutes (membres dans l'ordre de l'enregistrement). */
export interface Invitation {
  code: string;
  collaborateur_id: string;
  identifiant: string;
  nom_complet: string;
  telephone_whatsapp: string;
  lien_local: string;
  cree_le: string;
  expire_le: string;
  expire_le_ms: number;
  statut: StatutInvitation;
}

/** Session d'un appareil secondaire telle que l'écran l'affiche. */
export interface SessionAffichee {
  token: string;
  identifiant: string;
  nom_complet: string;
  role: string;
  device_label: string;
  derniere_activite_ms: number;
}

export interface BilanPoussee {
  ok: boolean;
  /** Vide en cas de succès ; sinon ce qui a échoué et quoi faire, en français. */
  message: string;
}

export type MiseAJour<T> = T | ((avant: T) => T);

export interface EtatPartage {
  /** Liste stockée (clé `invitations_equipe`), la plus récente en tête. */
  invitations: readonly Invitation[];
  definirInvitations(liste: MiseAJour<readonly Invitation[]>): void;
  /** Dernière invitation créée dans l'écran Équipe (mémoire seulement). */
  invitationCourante: Invitation | null;
  definirInvitationCourante(invitation: MiseAJour<Invitation | null>): void;
  /** État du panneau du partage sur le réseau local. */
  etatServeur: EtatServeurLan;
  definirEtatServeur(etat: MiseAJour<EtatServeurLan>): void;
  /** Augmente chaque fois que des comptes reviennent du serveur (la liste des comptes est à relire). */
  generationComptes: number;
  /** Identité de la structure en usage. */
  structure: Structure;
  definirStructure(structure: Structure): void;
  /** Un cycle tirer-appliquer-pousser tout de suite, quand le partage est actif (sans effet sinon). */
  echangerMaintenant(): Promise<void>;
  /** Pousse un instantané neuf sans tirer, quand le partage est actif ; `ok` faux et un message quand l'hôte l'a refusé. */
  pousserInstantane(): Promise<BilanPoussee>;
}
