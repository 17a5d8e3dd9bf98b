import { normaliserRecherche, type IndexRecherche } from './recherche';
import { chiffres, trierFiches } from './tri';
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
  const rapide = ordreParInstants(cles);
  if (rapide) return Array.from(rapide, (i) => gardees[i]);
  const ordre = gardees.map((_, i) => i);
  ordre.sort((i, j) => (cles[i] < cles[j] ? 1 : cles[i] > cles[j] ? -1 : i - j));
  return ordre.map((i) => gardees[i]);
}

/** Séparateurs d'un instant AAAA-MM-JJTHH:MM:SS.mmmZ, à leur position. */
const SEPARATEURS: readonly [number, string][] = [[4, '-'], [7, '-'], [10, 'T'], [13, ':'], [16, ':'], [19, '.'], [23, 'Z']];

/** Rang (0 = le plus petit) de chaque valeur parmi les valeurs distinctes ; rend aussi leur nombre. */
function rangsNombres(valeurs: Float64Array): { rangs: Float64Array; distinctes: number } {
  const triees = valeurs.slice().sort();
  let u = 0;
  for (let i = 0; i < triees.length; i++) if (u === 0 || triees[i] !== triees[u - 1]) triees[u++] = triees[i];
  const rangs = new Float64Array(valeurs.length);
  for (let i = 0; i < valeurs.length; i++) {
    let bas = 0;
    let haut = u - 1;
    while (bas < haut) {
      const m = (bas + haut) >> 1;
      if (triees[m] < valeurs[i]) bas = m + 1;
      else haut = m;
    }
    rangs[i] = bas;
  }
  return { rangs, distinctes: u };
}

/**
 * Même ordre que la comparaison des textes (plus récent d'abord, ex æquo dans l'ordre reçu) quand tous sont des
 * instants écrits comme l'application les écrit (AAAA-MM-JJTHH:MM:SS.mmmZ : l'ordre des textes est celui de leurs
 * chiffres) : rang du jour, puis rang de l'instant, puis un seul tri de nombres (rang × n + position) au lieu de
 * n log n comparaisons de textes. `null` dès qu'un texte a une autre forme.
 */
function ordreParInstants(cles: readonly string[]): Int32Array | null {
  const n = cles.length;
  const jours = new Float64Array(n);
  const heures = new Float64Array(n);
  for (let i = 0; i < n; i++) {
    const t = cles[i];
    if (t.length !== 24 || SEPARATEURS.some(([p, c]) => t[p] !== c)) return null;
    // AAAAMMJJ, puis HHMMSSmmm.
    jours[i] = chiffres(t, 0, 4) * 10_000 + chiffres(t, 5, 2) * 100 + chiffres(t, 8, 2);
    heures[i] = chiffres(t, 11, 2) * 10_000_000 + chiffres(t, 14, 2) * 100_000 + chiffres(t, 17, 2) * 1000 + chiffres(t, 20, 3);
    if (Number.isNaN(jours[i]) || Number.isNaN(heures[i])) return null;
  }
  // Rang du jour (moins de n) × 10⁹ + heure : exact en nombre à virgule, dans l'ordre des textes.
  const { rangs: rangsJours } = rangsNombres(jours);
  for (let i = 0; i < n; i++) heures[i] += rangsJours[i] * 1e9;
  const { rangs, distinctes } = rangsNombres(heures);
  const paquets = new Float64Array(n);
  for (let i = 0; i < n; i++) paquets[i] = (distinctes - 1 - rangs[i]) * n + i;
  paquets.sort();
  const ordre = new Int32Array(n);
  for (let i = 0; i < n; i++) ordre[i] = paquets[i] % n;
  return ordre;
}
