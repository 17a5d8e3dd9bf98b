// Rôles, libellés et jeu de permissions (lecture seule pour tout rôle inconnu).
export type Role = 'proprietaire' | 'gestionnaire' | 'operateur' | 'lecteur';

export interface Permissions {
  readonly peutEcrire: boolean;
  readonly peutSupprimer: boolean;
  readonly peutGererEquipe: boolean;
  readonly peutGererParametres: boolean;
  readonly peutVoirAudit: boolean;
}

const AUCUNE: Permissions = { peutEcrire: false, peutSupprimer: false, peutGererEquipe: false, peutGererParametres: false, peutVoirAudit: false };

const PERMISSIONS: Readonly<Record<Role, Permissions>> = {
  proprietaire: { peutEcrire: true, peutSupprimer: true, peutGererEquipe: true, peutGererParametres: true, peutVoirAudit: true },
  gestionnaire: { peutEcrire: true, peutSupprimer: true, peutGererEquipe: false, peutGererParametres: false, peutVoirAudit: true },
  operateur: { peutEcrire: true, peutSupprimer: false, peutGererEquipe: false, peutGererParametres: false, peutVoirAudit: false },
  lecteur: AUCUNE,
};

const LIBELLES: Readonly<Record<Role, string>> = {
  proprietaire: 'Propriétaire',
  gestionnaire: 'Gestionnaire',
  operateur: 'Opérateur',
  lecteur: 'Lecteur',
};

/** Libellés du choix de rôle de l'écran Équipe (le propriétaire n'y est pas proposé). */
export const CHOIX_ROLES: readonly { role: Exclude<Role, 'proprietaire'>; libelle: string }[] = [
  { role: 'gestionnaire', libelle: 'Gestionnaire (écriture + suppression + audit)' },
  { role: 'operateur', libelle: 'Opérateur (saisie, sans suppression)' },
  { role: 'lecteur', libelle: 'Lecteur (consultation seule)' },
];

export const ROLE_PRESELECTIONNE: Role = 'operateur';

/** Tout code hors des quatre rôles (ou absent) vaut `lecteur`. */
export function roleNormalise(role: unknown): Role {
  return typeof role === 'string' && Object.prototype.hasOwnProperty.call(PERMISSIONS, role) ? (role as Role) : 'lecteur';
}

export function permissionsDuRole(role: unknown): Permissions {
  return PERMISSIONS[roleNormalise(role)];
}

export function libelleRole(role: unknown): string {
  return LIBELLES[roleNormalise(role)];
}
