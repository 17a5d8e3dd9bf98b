import type { DefinitionChamp, DefinitionModule, ValeursFiche } from '../catalogue/types';
import { aujourdhuiFr, validerDateFr } from './dates';
import { lireNombreSaisie, messageEntierAttendu, nombreOuZero } from './nombres';

// Valeurs d'une nouvelle fiche, champs calculés et contrôles à l'enregistrement.

/** Valeur par défaut d'un champ d'une nouvelle fiche (`auto` évalué une fois, à l'ouverture). */
export function valeurParDefaut(champ: DefinitionChamp): unknown {
  if (champ.sansDefaut) return '';
  switch (champ.type) {
    case 'texte':
      return champ.auto ? champ.auto() : '';
    case 'date':
      return champ.auto ? champ.auto() : aujourdhuiFr();
    case 'select':
    case 'statut':
      return champ.options?.[0] ?? '';
    case 'calcule':
      return 0;
    default:
      return '';
  }
}

/** Copie des valeurs où chaque champ `calcule` est réévalué sur les valeurs courantes. */
export function evaluerCalcules(module: DefinitionModule, valeurs: ValeursFiche): Record<string, unknown> {
  const resultat: Record<string, unknown> = { ...valeurs };
  for (const champ of module.champs) {
    if (champ.type === 'calcule' && champ.calcule) resultat[champ.cle] = champ.calcule(resultat);
  }
  return resultat;
}

export function valeursInitiales(module: DefinitionModule): Record<string, unknown> {
  const valeurs: Record<string, unknown> = {};
  for (const champ of module.champs) valeurs[champ.cle] = valeurParDefaut(champ);
  return evaluerCalcules(module, valeurs);
}

export const messageObligatoire = (libelle: string): string => `Le champ « ${libelle} » est obligatoire.`;
export const messageNegatif = (libelle: string): string => `Le champ « ${libelle} » ne peut pas être négatif.`;

const estVide = (valeur: unknown): boolean => valeur === undefined || valeur === null || String(valeur).trim() === '';

/** Un entier stocké, ou un texte que la règle de lecture accepte comme entier. */
function estEntier(valeur: unknown): boolean {
  if (typeof valeur === 'number') return Number.isInteger(valeur);
  return lireNombreSaisie(String(valeur), 'entier').ok;
}

/** Le champ est-il exigé, compte tenu des autres valeurs de la fiche (`obligatoireApres`) ? */
export function estObligatoire(champ: DefinitionChamp, valeurs: ValeursFiche = {}): boolean {
  if (!champ.obligatoire) return false;
  const condition = champ.obligatoireApres;
  if (!condition) return true;
  const reference = valeurs[condition.cle];
  return !estVide(reference) && !condition.sauf.includes(String(reference));
}

/** Erreur d'un champ à l'enregistrement, ou "" quand la valeur est acceptée. */
export function verifierChamp(champ: DefinitionChamp, valeur: unknown, valeurs: ValeursFiche = {}): string {
  if (champ.type === 'calcule') return '';
  if (estVide(valeur)) return estObligatoire(champ, valeurs) ? messageObligatoire(champ.libelle) : '';
  if (champ.type === 'date') return validerDateFr(String(valeur)).erreur ?? '';
  if (champ.type === 'entier' && !estEntier(valeur)) return messageEntierAttendu(champ.libelle);
  if ((champ.type === 'entier' || champ.type === 'montant') && nombreOuZero(valeur) < 0) return messageNegatif(champ.libelle);
  return '';
}

export interface ResultatVerification {
  valide: boolean;
  erreur?: string;
  /** Clé du premier champ en erreur. */
  cle?: string;
}

/** Premier champ refusé, dans l'ordre du formulaire. */
export function verifierValeurs(module: DefinitionModule, valeurs: ValeursFiche): ResultatVerification {
  for (const champ of module.champs) {
    const erreur = verifierChamp(champ, valeurs[champ.cle], valeurs);
    if (erreur) return { valide: false, erreur, cle: champ.cle };
  }
  return { valide: true };
}
