import { evaluerCalcules, valeurParDefaut, verifierChamp } from '../../champs';
import type { DefinitionModule } from '../../catalogue/types';

export type Valeurs = Record<string, unknown>;

const videOuAbsent = (v: unknown) => v === undefined || v === null || v === '';

/** Nouvelle fiche : le brouillon s'il existe, puis la valeur par défaut de chaque champ absent ou vide. */
export function valeursNouvelleFiche(module: DefinitionModule, brouillon: Valeurs | null): Valeurs {
  const valeurs: Valeurs = { ...(brouillon ?? {}) };
  delete valeurs.id;
  for (const c of module.champs) if (videOuAbsent(valeurs[c.cle])) valeurs[c.cle] = valeurParDefaut(c);
  return evaluerCalcules(module, valeurs);
}

/** Modification : chaque valeur stockée (absente comme texte vide) et l'`id` de la fiche. */
export function valeursEdition(module: DefinitionModule, fiche: Readonly<Record<string, unknown>>): Valeurs {
  const valeurs: Valeurs = { id: fiche.id };
  for (const c of module.champs) valeurs[c.cle] = fiche[c.cle] ?? '';
  return valeurs;
}

/** Toutes les erreurs, chacune sous son champ (calculés compris, sur les valeurs courantes). */
export function erreursFormulaire(module: DefinitionModule, valeurs: Valeurs): Record<string, string> {
  const erreurs: Record<string, string> = {};
  for (const c of module.champs) {
    const e = verifierChamp(c, valeurs[c.cle], valeurs);
    if (e) erreurs[c.cle] = e;
  }
  return erreurs;
}
