// Enregistrement de compte (table `comptes`) : seules les empreintes des secrets sont conservées.
import type { Role } from './roles';

export interface Compte {
  id: string;
  identifiant: string;
  nom_affiche: string;
  nom_complet: string;
  role: Role | string;
  sel_hex: string;
  pin_hash_hex: string;
  mot_de_passe_hash_hex?: string;
  actif: boolean;
  premier_acces?: boolean;
  telephone_whatsapp?: string;
  cree_le: string;
}

/** Compte actif : seul le booléen vrai compte. */
export function estActif(compte: Pick<Compte, 'actif'>): boolean {
  return compte.actif === true;
}

/** Lit un enregistrement stocké comme compte ; `null` s'il n'en a pas la forme minimale. */
export function commeCompte(brut: unknown): Compte | null {
  if (brut === null || typeof brut !== 'object') return null;
  const o = brut as Record<string, unknown>;
  if (typeof o.id !== 'string' || typeof o.identifiant !== 'string') return null;
  return o as unknown as Compte;
}
