import { cleBrouillon } from '../../stockage/clesStockage';
import type { Valeurs } from './valeurs';

/** Un brouillon par module et par espace (opérationnel ou formation), partagé par les comptes de l'appareil. */
export const cleBrouillonModule = (idModule: string, formation: boolean) => cleBrouillon(idModule, formation ? 'form' : 'op');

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
