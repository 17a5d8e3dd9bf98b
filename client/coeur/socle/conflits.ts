// Conflits de version en attente d'arbitrage : la liste vit dans le shell (mémoire seulement, ordre d'arrivée).
// Les imports de paquets et le mode collaborateur y ajoutent ; le dialogue de conflit la vide un par un.
import type { FicheModule } from '../stockage/types';

/** « paquet » : trouvé par l'import d'un fichier ; « wifi » : refusé par l'appareil maître (HTTP 409). */
export type SourceConflit = 'paquet' | 'wifi';

export interface ConflitEnAttente {
  table: string;
  id: string;
  /** La fiche telle que ce côté l'a. */
  local: FicheModule;
  /** La fiche de l'autre côté (paquet importé, ou version courante de l'appareil maître). */
  distant: FicheModule;
  source: SourceConflit;
}

/** Ce que le shell transmet à qui produit des conflits (écran équipe, mode collaborateur). */
export interface ContratConflits {
  /** Ajoute à la fin de la liste, dans l'ordre donné. */
  ajouterConflits(conflits: readonly ConflitEnAttente[]): void;
}

/** Requête de mutation envoyée pour garder sa version après un conflit Wi-Fi (membres dans l'ordre d'envoi). */
export interface RequeteMutationConflit {
  op_uuid: string;
  type: 'upsert';
  table: string;
  record: FicheModule;
  base_version: number;
  cree_le: string;
}

/**
 * Accès du dialogue de conflit au mode collaborateur, fourni par celui-ci quand une session Wi-Fi existe.
 * Sans lui (ou sans jeton), un conflit se résout dans la base locale.
 */
export interface PassageConflitWifi {
  /** Vrai quand un jeton de session est courant. */
  sessionActive(): boolean;
  /** Envoie la requête avec `force` vrai ; la réponse n'est pas examinée, seul un rejet compte comme échec. */
  envoyerMutationForcee(requete: RequeteMutationConflit): Promise<unknown>;
  /** Retire de la file hors ligne toute requête de cette table dont la fiche a cet id. */
  retirerDeLaFile(table: string, id: string): void;
  /** Relit l'instantané de l'appareil maître (tables de travail mises à jour). */
  relireInstantane(): Promise<unknown>;
}
