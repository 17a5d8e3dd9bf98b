import { cleBrouillon } from '../../stockage/clesStockage';
import type { Valeurs } from './valeurs';

/**
 * Un brouillon par module et par espace (opérationnel ou formation). Sur le poste, partagé par ses comptes ;
 * sur un téléphone collaborateur (`compteCollaborateur`), propre au compte : le suivant ne le voit pas.
 */
export const cleBrouillonModule = (idModule: string, formation: boolean, compteCollaborateur?: string) =>
  cleBrouillon(idModule, formation ? 'form' : 'op') + (compteCollaborateur ? `-wifi-${encodeURIComponent(compteCollaborateur)}` : '');

/** Un brouillon illisible ou un stockage indisponible se lisent comme « pas de brouillon ». */
export function lireBrouillon(cle: string): Valeurs | null {
  try {
    const brut = localStorage.getItem(cle);
    if (brut === null) return null;
    const valeur: unknown = JSON.parse(brut);
    return valeur && typeof valeur === 'object' && !Array.isArray(valeur) ? (valeur as Valeurs) : null;
  } catch {
    return null;
  }
}

export function ecrireBrouillon(cle: string, valeurs: Valeurs): void {
  try {
    localStorage.setItem(cle, JSON.stringify(valeurs));
  } catch {
    // Stockage plein ou interdit : le formulaire fonctionne sans brouillon.
  }
}

export function effacerBrouillon(cle: string): void {
  try {
    localStorage.removeItem(cle);
  } catch {
    // idem
  }
}

/** Brouillon d'une nouvelle fiche, avec l'heure de sa dernière frappe (`null` : brouillon d'une version précédente). */
export interface BrouillonNouvelle {
  valeurs: Valeurs;
  le: number | null;
}

export function lireBrouillonNouvelle(cle: string): BrouillonNouvelle | null {
  const brut = lireBrouillon(cle);
  if (!brut) return null;
  const { enregistre_le: le, valeurs } = brut;
  if (typeof le === 'number' && valeurs && typeof valeurs === 'object' && !Array.isArray(valeurs)) return { valeurs: valeurs as Valeurs, le };
  return { valeurs: brut, le: null };
}

export function ecrireBrouillonNouvelle(cle: string, valeurs: Valeurs, maintenant: number = Date.now()): void {
  ecrireBrouillon(cle, { enregistre_le: maintenant, valeurs });
}

/** « Reprendre le brouillon du JJ/MM/AAAA à HH:MM ? » (heure locale du poste). */
export function questionBrouillon(le: number | null): string {
  if (le === null) return 'Reprendre le brouillon conservé ?';
  const d = new Date(le);
  const deux = (n: number) => String(n).padStart(2, '0');
  return `Reprendre le brouillon du ${deux(d.getDate())}/${deux(d.getMonth() + 1)}/${d.getFullYear()} à ${deux(d.getHours())}:${deux(d.getMinutes())} ?`;
}

/**
 * Copie de la saisie d'une fiche existante : un verrouillage (ou toute fermeture imprévue) démonte le
 * formulaire sans rien enregistrer ; la copie est proposée quand la fiche est rouverte.
 */
export interface CopieModification {
  version: number;
  valeurs: Valeurs;
}

export const cleCopieModification = (idModule: string, formation: boolean, idFiche: string, compteCollaborateur?: string) =>
  `${cleBrouillonModule(idModule, formation, compteCollaborateur)}-fiche-${idFiche}`;

export function lireCopieModification(cle: string): CopieModification | null {
  const brut = lireBrouillon(cle);
  if (!brut || typeof brut.version !== 'number' || !brut.valeurs || typeof brut.valeurs !== 'object' || Array.isArray(brut.valeurs)) return null;
  return { version: brut.version, valeurs: brut.valeurs as Valeurs };
}

export function ecrireCopieModification(cle: string, copie: CopieModification): void {
  ecrireBrouillon(cle, { ...copie });
}
