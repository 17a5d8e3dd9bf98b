// Navigation pure du shell : destination, module courant et pile de retour.
import { type Ecran, type EntreeNavigation } from '../coeur/socle/destinations';
import { empiler } from './pileRetour';

export interface EtatNavigation {
  readonly ecran: Ecran;
  readonly moduleId: string;
  readonly pile: readonly EntreeNavigation[];
}

export function entreeCourante(etat: EtatNavigation): EntreeNavigation {
  return etat.ecran === 'module' ? { ecran: 'module', moduleId: etat.moduleId } : { ecran: etat.ecran };
}

/** Aller vers un écran : `accueil` ou le drapeau de réinitialisation vident la pile, sinon on empile. */
export function allerVers(etat: EtatNavigation, ecran: Ecran, reinitialiser = false): EtatNavigation {
  const pile = ecran === 'accueil' || reinitialiser ? [] : empiler(etat.pile, entreeCourante(etat), { ecran });
  return { ...etat, ecran, pile };
}

/** Ouvrir un module : la pile est conservée, le retour ramène au module précédent. */
export function ouvrirModule(etat: EtatNavigation, moduleId: string): EtatNavigation {
  const cible: EntreeNavigation = { ecran: 'module', moduleId };
  return { ecran: 'module', moduleId, pile: empiler(etat.pile, entreeCourante(etat), cible) };
}

/** Dépile une entrée ; `null` quand il n'y a rien à faire (déjà sur l'accueil, pile vide). */
export function depiler(etat: EtatNavigation): EtatNavigation | null {
  if (etat.pile.length > 0) {
    const sommet = etat.pile[etat.pile.length - 1];
    const pile = etat.pile.slice(0, -1);
    if (sommet.ecran === 'module') return { ecran: 'module', moduleId: sommet.moduleId ?? etat.moduleId, pile };
    return { ...etat, ecran: sommet.ecran, pile };
  }
  if (etat.ecran !== 'accueil') return { ...etat, ecran: 'accueil', pile: [] };
  return null;
}
