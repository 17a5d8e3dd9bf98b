import type { AlignementCellule, AlignementH, AlignementV, Densite } from '../pdf/types';
import { CLE_TABLE_ALIGN as CLE_REGLAGES_TABLEAU } from '../../coeur/stockage/clesStockage';
import { ecrireTexte, lireTexte } from './stockageLocal';

export interface ReglagesTableau {
  densiteGlobale: Densite;
  colonnes: Record<string, AlignementCellule>;
  cellules: Record<string, AlignementCellule>;
}

/** Ligne d'en-tête dans les clés de cellule. */
export { LIGNE_ENTETE } from '../../coeur/espace/alignementListe';

export function cleCellule(idLigne: string, cleColonne: string): string {
  return `${idLigne}::${cleColonne}`;
}

export function reglagesParDefaut(): ReglagesTableau {
  return { densiteGlobale: 'normal', colonnes: {}, cellules: {} };
}

const VALEURS_H: readonly AlignementH[] = ['left', 'center', 'right'];
const VALEURS_V: readonly AlignementV[] = ['top', 'middle', 'bottom'];
const VALEURS_PAD: readonly Densite[] = ['compact', 'normal', 'confort'];

function estObjet(v: unknown): v is Record<string, unknown> {
  return v !== null && typeof v === 'object' && !Array.isArray(v);
}

function parmi<T extends string>(valeurs: readonly T[], v: unknown): v is T {
  return typeof v === 'string' && (valeurs as readonly string[]).includes(v);
}

function nettoyerEntree(v: unknown): AlignementCellule | null {
  if (!estObjet(v)) return null;
  const entree: AlignementCellule = {};
  if (parmi(VALEURS_H, v.h)) entree.h = v.h;
  if (parmi(VALEURS_V, v.v)) entree.v = v.v;
  if (parmi(VALEURS_PAD, v.pad)) entree.pad = v.pad;
  return Object.keys(entree).length ? entree : null;
}

function nettoyerTable(v: unknown): Record<string, AlignementCellule> {
  const table: Record<string, AlignementCellule> = {};
  if (!estObjet(v)) return table;
  for (const [cle, brut] of Object.entries(v)) {
    const entree = nettoyerEntree(brut);
    if (entree) table[cle] = entree;
  }
  return table;
}

export function nettoyerReglages(v: unknown): ReglagesTableau {
  if (!estObjet(v)) return reglagesParDefaut();
  return {
    densiteGlobale: parmi(VALEURS_PAD, v.densiteGlobale) ? v.densiteGlobale : 'normal',
    colonnes: nettoyerTable(v.colonnes),
    cellules: nettoyerTable(v.cellules),
  };
}

function lireTout(): Record<string, unknown> {
  const texte = lireTexte(CLE_REGLAGES_TABLEAU);
  if (texte === null) return {};
  try {
    const brut: unknown = JSON.parse(texte);
    return estObjet(brut) ? brut : {};
  } catch {
    return {};
  }
}

export function lireReglagesTableau(idModule: string): ReglagesTableau {
  const tout = lireTout();
  return Object.prototype.hasOwnProperty.call(tout, idModule) ? nettoyerReglages(tout[idModule]) : reglagesParDefaut();
}

export function enregistrerReglagesTableau(idModule: string, reglages: unknown): ReglagesTableau {
  const propres = nettoyerReglages(reglages);
  const tout = lireTout();
  tout[idModule] = propres;
  ecrireTexte(CLE_REGLAGES_TABLEAU, JSON.stringify(tout));
  return propres;
}

export function reinitialiserReglagesTableau(idModule: string): ReglagesTableau {
  return enregistrerReglagesTableau(idModule, reglagesParDefaut());
}

export function compterReglages(r: ReglagesTableau): number {
  return Object.keys(r.cellules).length + Object.keys(r.colonnes).length + (r.densiteGlobale !== 'normal' ? 1 : 0);
}

/** Fusionne les membres donnés dans l'entrée de la cellule (valeur neuve, rien n'est modifié en place). */
export function definirCellule(r: ReglagesTableau, cle: string, membres: AlignementCellule): ReglagesTableau {
  return nettoyerReglages({ ...r, cellules: { ...r.cellules, [cle]: { ...r.cellules[cle], ...membres } } });
}

export function definirColonne(r: ReglagesTableau, cleColonne: string, membres: AlignementCellule): ReglagesTableau {
  return nettoyerReglages({ ...r, colonnes: { ...r.colonnes, [cleColonne]: { ...r.colonnes[cleColonne], ...membres } } });
}

export function definirDensite(r: ReglagesTableau, densite: Densite): ReglagesTableau {
  return nettoyerReglages({ ...r, densiteGlobale: densite });
}
