import { normaliserRecherche, type IndexRecherche } from './recherche';
import { trierFiches } from './tri';
import { TOUS, type Fiche, type NatureTri, type SensTri } from './types';

export interface CriteresListe {
  recherche: string;
  /** Option du champ `statut`, ou TOUS. */
  filtreStatut: string;
  /** Clé du champ `statut` du module, s'il en a un. */
  cleStatut?: string;
  tri?: { cle: string; nature: NatureTri; sens: SensTri };
}

/**
 * Filtre de statut, puis recherche sans accents sur toutes les propriétés, puis tri stable.
 * Calcul direct, tout refait à chaque appel : l'écran passe par le moteur de la liste, ceci reste sa référence.
 */
export function calculerListeVisible(fiches: readonly Fiche[], criteres: CriteresListe, index: IndexRecherche): Fiche[] {
  let resultat: readonly Fiche[] = fiches;
  const { cleStatut, filtreStatut } = criteres;
  if (cleStatut && filtreStatut !== TOUS) {
    resultat = resultat.filter((f) => f[cleStatut] === filtreStatut);
  }
  const cherche = normaliserRecherche(criteres.recherche);
  if (cherche !== '') resultat = resultat.filter((f) => index.texte(f).includes(cherche));
  if (criteres.tri) return trierFiches(resultat, criteres.tri.cle, criteres.tri.nature, criteres.tri.sens);
  return resultat === fiches ? [...fiches] : (resultat as Fiche[]);
}

/** Base des indicateurs : la liste visible sans les exemples, ou toute la liste quand elle n'a que des exemples. */
export function baseIndicateurs(visibles: readonly Fiche[]): readonly Fiche[] {
  const reelles = visibles.filter((f) => f.est_exemple !== true);
  return reelles.length === 0 ? visibles : reelles;
}

/** La liste visible n'est faite que d'exemples (et n'est pas vide). */
export function seulementExemples(visibles: readonly Fiche[]): boolean {
  return visibles.length > 0 && visibles.every((f) => f.est_exemple === true);
}

/** Un clic sur la colonne déjà triée inverse le sens ; une autre colonne devient le tri, croissant. */
export function basculerTri(colonne: string, actuelle: { colonne: string; sens: SensTri } | null): { colonne: string; sens: SensTri } {
  if (actuelle && actuelle.colonne === colonne) return { colonne, sens: actuelle.sens === 'asc' ? 'desc' : 'asc' };
  return { colonne, sens: 'asc' };
}

/** Données du module : hors fiches de formation (ou seulement elles), les plus récemment modifiées d'abord. */
export function preparerFichesChargees(fiches: readonly Fiche[], formation: boolean): Fiche[] {
  const gardees = fiches.filter((f) => (f.est_formation === true) === formation);
  // Clés lues une fois par fiche ; les ex æquo gardent l'ordre reçu.
  const cles = gardees.map((f) => String(f.modifie_le ?? ''));
  const ordre = gardees.map((_, i) => i);
  ordre.sort((i, j) => (cles[i] < cles[j] ? 1 : cles[i] > cles[j] ? -1 : i - j));
  return ordre.map((i) => gardees[i]);
}
