// Lignes de tableau plus hautes qu'une page : la bibliothèque PDF, qui ne coupe jamais une ligne,
// les ferait disparaître en silence. On les découpe d'avance en lignes de suite qui tiennent chacune.

/** Hauteur utile d'une page A4 (points), marges haute 28 et basse 42 retirées. */
const HAUTEUR_UTILE: Record<'portrait' | 'landscape', number> = { portrait: 841.89 - 70, landscape: 595.28 - 70 };
/** Une ligne découpée ne dépasse pas cette part de la page : elle tient toujours, même sous l'en-tête. */
const PART_PAGE = 0.45;
/** Estimations prudentes : largeur moyenne d'un caractère et hauteur d'une ligne, en taille de police. */
const CHASSE = 0.6;
const INTERLIGNE = 1.2;
/** Marge pour les fins de ligne perdues au passage des mots à la ligne. */
const PERTE_COUPURE = 1.15;

export interface MesureTableau {
  orientation: 'portrait' | 'landscape';
  largeurUtilePt: number;
  largeurs: readonly string[];
  paddingHorizontal: number;
  paddingVertical: number;
  taille: number;
}

/** Largeur de chaque colonne en points : pourcentages de la largeur utile, « * » en parts égales du reste. */
export function largeursEnPoints(largeurs: readonly string[], largeurUtilePt: number): number[] {
  const fixes = largeurs.map((l) => (l.endsWith('%') ? (Number.parseFloat(l) / 100) * largeurUtilePt : Number.NaN));
  const reste = largeurUtilePt - fixes.filter((n) => Number.isFinite(n)).reduce((a, b) => a + b, 0);
  const nbEtoiles = fixes.filter((n) => !Number.isFinite(n)).length;
  return fixes.map((n) => (Number.isFinite(n) ? n : Math.max(0, reste) / Math.max(1, nbEtoiles)));
}

function lignesEstimees(texte: string, caracteresParLigne: number): number {
  return texte.split('\n').reduce((n, p) => n + Math.max(1, Math.ceil((p.length * PERTE_COUPURE) / caracteresParLigne)), 0);
}

/** Découpe un texte en morceaux d'au plus `maxLignes` lignes estimées, aux espaces quand c'est possible. */
export function decouperTexte(texte: string, caracteresParLigne: number, maxLignes: number): string[] {
  if (lignesEstimees(texte, caracteresParLigne) <= maxLignes) return [texte];
  const budget = Math.max(1, Math.floor((caracteresParLigne * maxLignes) / PERTE_COUPURE));
  const morceaux: string[] = [];
  let reste = texte;
  while (reste.length > 0) {
    if (lignesEstimees(reste, caracteresParLigne) <= maxLignes) {
      morceaux.push(reste);
      break;
    }
    // Chaque saut de ligne compte pour une ligne entière : on réduit le budget d'autant.
    let fin = Math.min(reste.length, budget);
    while (fin > 1 && lignesEstimees(reste.slice(0, fin), caracteresParLigne) > maxLignes) fin = Math.floor(fin * 0.9);
    const espace = reste.lastIndexOf(' ', fin);
    const saut = reste.lastIndexOf('\n', fin);
    const coupure = Math.max(espace, saut);
    if (coupure > fin / 2) fin = coupure + 1;
    morceaux.push(reste.slice(0, fin).trimEnd());
    reste = reste.slice(fin).replace(/^[ \n]+/, '');
  }
  return morceaux;
}

/**
 * Chaque ligne devient une ou plusieurs lignes de tableau, chacune assez basse pour tenir sur une page ;
 * `origine` donne la ligne du document d'où vient chacune (zébrure et alignements suivent).
 */
export function decouperLignesHautes(lignes: readonly (readonly string[])[], m: MesureTableau): { cellules: string[]; origine: number }[] {
  const largeurs = largeursEnPoints(m.largeurs, m.largeurUtilePt);
  const hauteurLigne = m.taille * INTERLIGNE;
  const maxLignes = Math.max(3, Math.floor((HAUTEUR_UTILE[m.orientation] * PART_PAGE - 2 * m.paddingVertical) / hauteurLigne));
  const parLigne = largeurs.map((l) => Math.max(1, Math.floor((l - 2 * m.paddingHorizontal) / (m.taille * CHASSE))));
  const resultat: { cellules: string[]; origine: number }[] = [];
  lignes.forEach((ligne, r) => {
    const morceaux = largeurs.map((_, c) => decouperTexte(ligne[c] ?? '', parLigne[c], maxLignes));
    const hauteur = Math.max(1, ...morceaux.map((x) => x.length));
    for (let k = 0; k < hauteur; k++) resultat.push({ cellules: morceaux.map((x) => x[k] ?? ''), origine: r });
  });
  return resultat;
}
