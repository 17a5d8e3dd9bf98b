// Clés de recherche et de tri d'une liste, tenues par emplacement (un emplacement par fiche, stable tant qu'elle vit).
// Ce code tourne dans le travailleur de la liste, ou dans la page quand il n'y a pas de travailleur (tests).

const COLLATION = new Intl.Collator('fr');

/** Plus de masques gardés que de frappes dans une recherche ordinaire ; chacun coûte un octet par fiche. */
const MASQUES_GARDES = 24;

/**
 * Textes de recherche par emplacement et masques des dernières recherches (1 = la fiche contient la recherche).
 * Une recherche qui contient une recherche déjà faite ne teste que les fiches retenues par celle-ci ;
 * une recherche déjà faite (retour arrière) est rendue telle quelle. Les masques suivent chaque écriture.
 */
export class TextesRecherche {
  private textes: string[] = [];
  private masques = new Map<string, Uint8Array>();

  get taille(): number {
    return this.textes.length;
  }

  /** Oublie tout (nouveau chargement de la liste). */
  vider(): void {
    this.textes = [];
    this.masques.clear();
  }

  /** Pose les textes d'emplacements consécutifs (chargement par tranches). */
  poser(debut: number, textes: readonly string[]): void {
    for (let i = 0; i < textes.length; i++) this.ecrire(debut + i, textes[i]);
  }

  /** Texte d'un emplacement (écriture) ; '' pour un emplacement libéré (suppression). */
  ecrire(emplacement: number, texte: string): void {
    while (this.textes.length <= emplacement) this.textes.push('');
    this.textes[emplacement] = texte;
    for (const [q, masque] of this.masques) {
      if (masque.length <= emplacement) this.masques.delete(q);
      else masque[emplacement] = texte.includes(q) ? 1 : 0;
    }
  }

  /** Masque des fiches dont le texte contient `q` (déjà normalisée, non vide), sur `taille` emplacements. */
  chercher(q: string): Uint8Array {
    const n = this.textes.length;
    const connu = this.masques.get(q);
    if (connu && connu.length === n) {
      this.masques.delete(q);
      this.masques.set(q, connu);
      return connu;
    }
    // La plus longue recherche gardée contenue dans celle-ci : seules ses fiches peuvent encore convenir.
    let base: Uint8Array | undefined;
    let longueur = 0;
    for (const [p, masque] of this.masques) {
      if (p.length > longueur && masque.length === n && q.includes(p)) {
        base = masque;
        longueur = p.length;
      }
    }
    const masque = new Uint8Array(n);
    const textes = this.textes;
    if (base) {
      for (let i = 0; i < n; i++) if (base[i] === 1 && textes[i].includes(q)) masque[i] = 1;
    } else {
      for (let i = 0; i < n; i++) if (textes[i].includes(q)) masque[i] = 1;
    }
    this.masques.set(q, masque);
    if (this.masques.size > MASQUES_GARDES) this.masques.delete(this.masques.keys().next().value as string);
    return masque;
  }
}

/**
 * Rang de collation française de valeurs distinctes (dans l'ordre donné) : des valeurs que la collation tient pour
 * égales ont le même rang.
 */
export function rangsDistinctes(distinctes: readonly string[]): Float64Array {
  const ordre = distinctes.map((_, i) => i).sort((a, b) => COLLATION.compare(distinctes[a], distinctes[b]));
  const rangs = new Float64Array(distinctes.length);
  let rang = 0;
  ordre.forEach((d, i) => {
    if (i > 0 && COLLATION.compare(distinctes[ordre[i - 1]], distinctes[d]) !== 0) rang++;
    rangs[d] = rang;
  });
  return rangs;
}

/**
 * Rang de collation française de chaque valeur (dans l'ordre donné), seules les valeurs distinctes étant triées ;
 * `null` dès qu'il y a plus de `limite` valeurs distinctes (la collation se fait alors ailleurs).
 */
export function rangsSiPeuDeValeurs(valeurs: readonly string[], limite: number): Float64Array | null {
  const numeros = new Map<string, number>();
  const numeroDe = new Int32Array(valeurs.length);
  for (let i = 0; i < valeurs.length; i++) {
    let k = numeros.get(valeurs[i]);
    if (k === undefined) {
      if (numeros.size >= limite) return null;
      numeros.set(valeurs[i], (k = numeros.size));
    }
    numeroDe[i] = k;
  }
  const rangDe = rangsDistinctes([...numeros.keys()]);
  const r = new Float64Array(valeurs.length);
  for (let i = 0; i < valeurs.length; i++) r[i] = rangDe[numeroDe[i]];
  return r;
}

/** Rang de collation française de chaque valeur, quel que soit le nombre de valeurs distinctes. */
export function rangsCollation(valeurs: readonly string[]): Float64Array {
  return rangsSiPeuDeValeurs(valeurs, Infinity) as Float64Array;
}

// Messages entre la page et le travailleur de la liste.
export type DemandeCles =
  | { type: 'vider' }
  | { type: 'poser'; debut: number; textes: string[] }
  | { type: 'ecrire'; emplacements: number[]; textes: string[] }
  | { type: 'chercher'; numero: number; q: string }
  | { type: 'rangs'; numero: number; valeurs: string[] };

export type ReponseCles = { numero: number; masque: Uint8Array } | { numero: number; rangs: Float64Array };
