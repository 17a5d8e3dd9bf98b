// Formes des enregistrements du stockage local.

/** Champs techniques portés par toute fiche de module, en plus d'une propriété par `cle` de champ. */
export interface ChampsTechniques {
  id: string;
  op_uuid: string;
  version_enregistrement: number;
  cree_le: string;
  modifie_le: string;
  est_exemple: boolean;
  est_formation: boolean;
}

export const CHAMPS_TECHNIQUES: readonly (keyof ChampsTechniques)[] = [
  'id',
  'op_uuid',
  'version_enregistrement',
  'cree_le',
  'modifie_le',
  'est_exemple',
  'est_formation',
];

export type FicheModule = ChampsTechniques & Record<string, unknown>;

export interface EntreeJournal {
  id: string;
  horodatage: string;
  utilisateur: string;
  action: string;
  cible: string;
  details: string;
  hash_precedent: string;
  hash_courant: string;
}

export interface MarqueurSuppression {
  table: string;
  id: string;
  deleted_at: string;
  deleted_by: string;
}

/** Enregistrement clé/valeur des tables `parametres` et `meta`. */
export interface EntreeCleValeur {
  cle: string;
  valeur: unknown;
}

/** Enregistrement à clé `id` dont la forme appartient à un autre domaine (comptes, formation). */
export type EnregistrementLibre = { id: string } & Record<string, unknown>;

export type CodeAction =
  | 'INITIALISATION'
  | 'CREATION'
  | 'MODIFICATION'
  | 'SUPPRESSION_GROUPEE'
  | 'GENERATION_EXEMPLES'
  | 'EFFACEMENT_EXEMPLES'
  | 'RESTAURATION_SAUVEGARDE'
  | 'SYNC_TOMBSTONES'
  | 'MAJ_PARAMETRES'
  | 'AJOUT_COLLABORATEUR'
  | 'REVOCATION_COLLAB'
  | 'REACTIVATION_COLLAB'
  | 'INVITATION_VALIDEE'
  | 'DEMARRAGE_WIFI_LOCAL'
  | 'ARRET_WIFI_LOCAL'
  | 'REVOCATION_APPAREIL_WIFI'
  | 'REVOCATION_TOUS_APPAREILS_WIFI'
  | 'CONFLIT_RESOLU_LOCAL'
  | 'CONFLIT_RESOLU_DISTANT';
