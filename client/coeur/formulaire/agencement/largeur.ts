import type { ChampAgencable } from './types';

const LARGES = new Set(['M', 'W', '@', '#', '%']);
const MAJUSCULES_ACCENTUEES = new Set([...'ÀÂÄÇÉÈÊËÎÏÔÖÙÛÜ']);
const ETROITS = new Set([...'ilI1!.,;:\'’|()[] ']);
const MOYENS = new Set([...'frtj-/']);

function largeurCaractere(c: string): number {
  if (LARGES.has(c)) return 0.92;
  if ((c >= 'A' && c <= 'Z') || MAJUSCULES_ACCENTUEES.has(c)) return 0.68;
  if (c === 'm' || c === 'w') return 0.78;
  if (ETROITS.has(c)) return 0.32;
  if (MOYENS.has(c)) return 0.42;
  return 0.56;
}

/** Largeur approximative d'un libellé, en em, arrondie à deux décimales. */
export function largeurEstimeeEm(texte: string): number {
  let somme = 0;
  for (const c of texte) somme += largeurCaractere(c);
  return Math.round(somme * 100) / 100;
}

const TYPES_DEMI = new Set(['date', 'montant', 'entier', 'decimal', 'calcule', 'statut']);

/** Un champ peut partager une ligne de téléphone quand son type est court et son libellé étroit. */
export function compatibleDemiColonne(champ: ChampAgencable, largeurEm: number): boolean {
  if (champ.type === 'textarea') return false;
  const typeCourt =
    TYPES_DEMI.has(champ.type) ||
    (champ.type === 'select' && (champ.options ?? []).every((o) => o.length <= 20)) ||
    (champ.type === 'texte' && champ.court === true);
  return typeCourt && largeurEm <= 8.6;
}
