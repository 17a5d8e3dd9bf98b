import { normaliserRecherche } from './recherche';
import { cleDate, clesDatesNumeriques } from './tri';
import { rangsSiPeuDeValeurs } from './cles';
import { clesLocales, nouvellesCles, type SourceCles } from './clesDistantes';
import type { CriteresListe } from './listeVisible';
import { TOUS, type Fiche } from './types';

// Liste d'un module tenue en mémoire avec ses clés : texte de recherche normalisé par fiche (dans le travailleur),
// clés de tri par colonne, ordres déjà triés. Une action (frappe, tri, filtre) ne relit plus le texte des fiches ;
// une écriture ne met à jour que les fiches écrites.

const ACCENTS = /[\u0300-\u036f]/g;
const HORS_ASCII = /[^\x00-\x7f]/;
/** Fiches dont le texte est préparé entre deux retours à la page. */
const TRANCHE_TEXTES = 500;
/**
 * Jusque-là, les textes restent dans la page et une frappe est servie tout de suite (pas d'aller-retour).
 * Réglable pour que les essais dans le navigateur passent aussi par le travailleur avec peu de fiches.
 */
export const reglagesListe = { fichesDansLaPage: 20_000 };
/** Au-delà, la collation des valeurs distinctes d'une colonne se fait hors de la page. */
const DISTINCTES_DANS_LA_PAGE = 3000;

const enTexte = (v: unknown): string => (v === undefined || v === null ? '' : String(v));

/**
 * Même texte que `texteRechercheFiche`, plus vite : chaque valeur est normalisée seule (l'espace qui les joint ne
 * change rien à la décomposition ni à la casse), une valeur ASCII n'est que mise en minuscules, et les valeurs
 * répétées d'une fiche à l'autre (statuts, centres, observations) ne sont normalisées qu'une fois.
 */
export class PreparateurTextes {
  private connues = new Map<string, string>();

  private morceau(valeur: unknown): string {
    if (valeur === undefined || valeur === null) return '';
    let s: string;
    if (typeof valeur === 'object') {
      try {
        s = JSON.stringify(valeur) ?? '';
      } catch {
        s = '';
      }
    } else s = String(valeur);
    if (!HORS_ASCII.test(s)) return s.toLowerCase();
    let n = this.connues.get(s);
    if (n === undefined) {
      n = s.normalize('NFD').replace(ACCENTS, '').toLowerCase();
      if (this.connues.size > 20_000) this.connues.clear();
      this.connues.set(s, n);
    }
    return n;
  }

  texte(fiche: Fiche): string {
    const morceaux: string[] = [];
    for (const cle in fiche) morceaux.push(this.morceau(fiche[cle]));
    return morceaux.join(' ').trim();
  }
}

const nombre = (v: unknown): number => {
  if (v === undefined || v === null || v === '') return 0;
  const n = Number(v);
  return Number.isFinite(n) ? n : 0;
};

const compareBrut = (a: string, b: string) => (a < b ? -1 : a > b ? 1 : 0);

/** Ordre de chargement : plus récemment modifiée d'abord, puis id croissant (l'ordre de la table). */
function avantDansLaTable(a: Fiche, b: Fiche): boolean {
  const x = enTexte(a.modifie_le);
  const y = enTexte(b.modifie_le);
  if (x !== y) return x > y;
  return enTexte(a.id) < enTexte(b.id);
}

type Tri = NonNullable<CriteresListe['tri']>;

let moteursCrees = 0;

export class MoteurListe {
  /** Distingue les moteurs d'une même page (clés de résultats gardés). */
  readonly numero = ++moteursCrees;
  private fiches: (Fiche | undefined)[] = [];
  /** Emplacement de chaque id, fait à la première écriture (un chargement n'en a pas besoin). */
  private emplacements: Map<string, number> | null = null;
  private libres: number[] = [];
  /** Emplacements dans l'ordre de chargement. */
  private ordreBase: number[] = [];
  private ordresTries = new Map<string, Int32Array>();
  private rangsTexte = new Map<string, Float64Array | Promise<Float64Array>>();
  private preparateur = new PreparateurTextes();
  private cles: SourceCles;
  private clesLocales: SourceCles;
  private textesPrets: Promise<void> = Promise.resolve();
  private generationTextes = 0;
  /** Change à chaque écriture : un calcul commencé avant une écriture est refait. */
  version = 0;

  /** Part de chaque fiche dans chaque indicateur du module, par emplacement (refaites après une écriture). */
  private partsFonctions: readonly ((f: Fiche) => number)[] = [];
  private parts: Float64Array | null = null;
  /** 1 pour une fiche d'exemple, par emplacement (lu avec les parts : pas de lecture de la fiche par frappe). */
  private exemples = new Uint8Array(0);
  private sommesDe = new WeakMap<readonly Fiche[], number[]>();

  private clesDistantes: SourceCles | undefined;
  private textesDirects = false;

  /**
   * `distantes` : où vont les textes d'une grande liste (le travailleur par défaut, lancé au premier besoin) ;
   * une liste d'au plus `seuil` fiches garde les siens dans la page.
   */
  constructor(
    private readonly distantes: () => SourceCles = nouvellesCles,
    private readonly seuil?: number,
  ) {
    this.cles = clesLocales();
    this.clesLocales = this.cles;
  }

  get nombre(): number {
    return this.ordreBase.length;
  }

  /** Toutes les fiches, dans l'ordre de chargement. */
  toutes(): Fiche[] {
    return this.ordreBase.map((e) => this.fiches[e] as Fiche);
  }

  /**
   * Remplace toute la liste (chargement) : `fiches` est déjà dans l'ordre de chargement.
   * Les textes de recherche sont préparés ensuite, par tranches, sans bloquer la page.
   */
  remplacer(fiches: readonly Fiche[]): void {
    this.version++;
    this.fiches = [...fiches];
    this.emplacements = null;
    this.libres = [];
    this.ordreBase = fiches.map((_, i) => i);
    this.oublierOrdres();
    this.rangsTexte.clear();
    this.parts = null;
    // Les textes de recherche ne sont préparés qu'au premier affichage de la liste : une table lue pour les
    // comptages ou les relances ne coûte pas sa préparation.
    this.generationTextes++;
    this.textesAPreparer = true;
    this.textesDirects = false;
  }

  /** Textes pas encore préparés depuis le dernier chargement (préparés au premier calcul de la liste). */
  private textesAPreparer = false;

  /** Envoie les textes de toutes les fiches vers les clés, par tranches (la page reprend la main entre deux). */
  private preparerTextes(): void {
    this.textesAPreparer = false;
    this.preparationEnCours = true;
    const generation = ++this.generationTextes;
    const fiches = this.fiches.slice();
    // Liste moyenne : textes dans la page, frappes servies tout de suite une fois les tranches posées.
    const dansLaPage = fiches.length <= (this.seuil ?? reglagesListe.fichesDansLaPage) && this.cles !== this.clesDistantes;
    if (dansLaPage) this.cles = this.clesLocales;
    else if (this.cles === this.clesLocales && !this.echecDistantes) this.cles = this.clesDistantes ??= this.distantes();
    this.textesDirects = false;
    const cles = this.cles;
    cles.vider();
    this.textesPrets = (async () => {
      for (let debut = 0; debut < fiches.length; ) {
        // Quand la page est libre : l'affichage de la liste et la saisie passent avant (sauf recherche en attente).
        const delai = await this.tourLibre();
        if (generation !== this.generationTextes) return;
        do {
          cles.poser(debut, fiches.slice(debut, debut + TRANCHE_TEXTES).map((f) => (f ? this.preparateur.texte(f) : '')));
          debut += TRANCHE_TEXTES;
        } while (debut < fiches.length && delai !== null && delai.timeRemaining() > 5);
      }
      if (generation !== this.generationTextes) return;
      this.urgence = false;
      this.preparationEnCours = false;
      if (dansLaPage) this.textesDirects = true;
    })();
  }

  /** Une recherche attend les textes : les tranches s'enchaînent sans attendre que la page soit libre. */
  private urgence = false;
  private preparationEnCours = false;
  private reveil: (() => void) | null = null;

  /** Prochain moment libre de la page ; le tour suivant quand une recherche attend (ou sans `requestIdleCallback`). */
  private tourLibre(): Promise<IdleDeadline | null> {
    if (this.urgence || typeof requestIdleCallback !== 'function') return new Promise((ok) => setTimeout(() => ok(null), 0));
    return new Promise((ok) => {
      let fini = false;
      const finir = (delai: IdleDeadline | null) => {
        if (fini) return;
        fini = true;
        this.reveil = null;
        ok(delai);
      };
      this.reveil = () => finir(null);
      requestIdleCallback(finir, { timeout: 1000 });
    });
  }

  private presser(): void {
    this.urgence = true;
    this.reveil?.();
  }

  /** Le travailleur a lâché : les mêmes clés sont refaites dans la page. */
  private echecDistantes = false;

  private repasserDansLaPage(): void {
    if (this.cles === this.clesLocales) return;
    this.echecDistantes = true;
    this.cles = this.clesLocales;
    this.rangsTexte.clear();
    this.preparerTextes();
  }

  private get emplacementDe(): Map<string, number> {
    if (this.emplacements) return this.emplacements;
    const m = new Map<string, number>();
    this.fiches.forEach((f, i) => {
      if (!f) return;
      const id = enTexte(f.id);
      if (!m.has(id)) m.set(id, i);
    });
    return (this.emplacements = m);
  }

  /** Écritures et suppressions validées (hors de la liste d'origine : la fiche est retirée si elle n'en est plus). */
  appliquer(ecrites: readonly Fiche[], supprimees: readonly string[], appartient: (f: Fiche) => boolean): void {
    if (ecrites.length === 0 && supprimees.length === 0) return;
    this.version++;
    const emplacements: number[] = [];
    const textes: string[] = [];
    const retirer = (id: string) => {
      const e = this.emplacementDe.get(id);
      if (e === undefined) return;
      this.emplacementDe.delete(id);
      this.fiches[e] = undefined;
      this.libres.push(e);
      const p = this.ordreBase.indexOf(e);
      if (p >= 0) this.ordreBase.splice(p, 1);
      emplacements.push(e);
      textes.push('');
    };
    for (const id of supprimees) retirer(id);
    for (const f of ecrites) {
      const id = enTexte(f.id);
      retirer(id);
      if (!appartient(f)) continue;
      const e = this.libres.pop() ?? this.fiches.length;
      this.fiches[e] = f;
      this.emplacementDe.set(id, e);
      // Place dans l'ordre de chargement, par dichotomie.
      let bas = 0;
      let haut = this.ordreBase.length;
      while (bas < haut) {
        const m = (bas + haut) >> 1;
        if (avantDansLaTable(this.fiches[this.ordreBase[m]] as Fiche, f)) bas = m + 1;
        else haut = m;
      }
      this.ordreBase.splice(bas, 0, e);
      if (this.textesAPreparer) continue;
      const i = emplacements.indexOf(e);
      if (i >= 0) textes[i] = this.preparateur.texte(f);
      else {
        emplacements.push(e);
        textes.push(this.preparateur.texte(f));
      }
    }
    const envoyer = () => this.cles.ecrire(emplacements, textes);
    // Dans la page : tout de suite ; sinon après les tranches du chargement, dans l'ordre. Textes pas encore
    // préparés : la préparation lira les fiches telles qu'elles sont alors.
    if (!this.textesAPreparer) {
      if (this.textesDirects) envoyer();
      else this.textesPrets = this.textesPrets.then(envoyer);
    }
    this.oublierOrdres();
    this.rangsTexte.clear();
    this.parts = null;
  }

  /**
   * Indicateurs du module (part de chaque fiche) : la liste rendue par `calculer` porte alors leurs sommes,
   * additionnées dans le même passage (voir `sommes`).
   */
  definirIndicateurs(fonctions: readonly ((f: Fiche) => number)[]): void {
    const memes = fonctions.length === this.partsFonctions.length && fonctions.every((f, i) => f === this.partsFonctions[i]);
    if (memes) return;
    this.partsFonctions = [...fonctions];
    this.parts = null;
  }

  /**
   * Préparés au repos pour la première ouverture : l'ordre d'un tri et les parts des indicateurs (rien de refait
   * s'ils sont déjà là ; une écriture les oublie, la liste les refera à la demande).
   */
  preparerTri(tri: Tri): void {
    void this.ordreTrie(tri);
  }

  preparerIndicateurs(): void {
    if (this.partsFonctions.length > 0) this.partsPretes();
  }

  /** Textes de recherche (eux aussi préparés quand la page est libre, par tranches). */
  preparerRecherche(): void {
    if (this.textesAPreparer) this.preparerTextes();
  }

  /** Sommes des indicateurs d'une liste rendue par `calculer` : fiches réelles, ou exemples quand il n'y a qu'eux. */
  sommes(fiches: readonly Fiche[]): number[] | undefined {
    return this.sommesDe.get(fiches);
  }

  private partsPretes(): Float64Array {
    if (this.parts) return this.parts;
    const k = this.partsFonctions.length;
    const parts = new Float64Array(this.fiches.length * k);
    const exemples = new Uint8Array(this.fiches.length);
    for (let e = 0; e < this.fiches.length; e++) {
      const f = this.fiches[e];
      if (!f) continue;
      if (f.est_exemple === true) exemples[e] = 1;
      for (let i = 0; i < k; i++) parts[e * k + i] = this.partsFonctions[i](f);
    }
    this.exemples = exemples;
    return (this.parts = parts);
  }

  private oublierOrdres(): void {
    this.ordresTries.clear();
  }

  /**
   * Rangs de collation d'une colonne texte par emplacement : dans la page pour peu de valeurs distinctes,
   * hors de la page (travailleur) sinon, la collation de dizaines de milliers de codes étant longue.
   */
  private rangs(cle: string): Float64Array | Promise<Float64Array> {
    let r = this.rangsTexte.get(cle);
    if (!r) {
      const valeurs = this.fiches.map((f) => (f ? enTexte(f[cle]) : ''));
      r = rangsSiPeuDeValeurs(valeurs, DISTINCTES_DANS_LA_PAGE) ?? this.cles.rangs(valeurs);
      this.rangsTexte.set(cle, r);
      const version = this.version;
      if (r instanceof Promise) void r.then((p) => version === this.version && this.rangsTexte.set(cle, p), () => undefined);
    }
    return r;
  }

  /** Emplacements dans l'ordre du tri : stable, les ex æquo gardent l'ordre de chargement dans les deux sens. */
  private ordreTrie(tri: Tri): Int32Array | Promise<Int32Array> {
    const nom = `${tri.cle}|${tri.nature}|${tri.sens}`;
    const connu = this.ordresTries.get(nom);
    if (connu) return connu;
    const version = this.version;
    const base = this.ordreBase;
    const n = base.length;
    const signe = tri.sens === 'desc' ? -1 : 1;
    const garder = (ordre: Int32Array) => {
      if (version === this.version) this.ordresTries.set(nom, ordre);
      return ordre;
    };
    const trierPositions = (comparer: (i: number, j: number) => number) => {
      const positions = new Int32Array(n);
      for (let i = 0; i < n; i++) positions[i] = i;
      positions.sort((i, j) => signe * comparer(i, j) || i - j);
      for (let i = 0; i < n; i++) positions[i] = base[positions[i]];
      return garder(positions);
    };
    if (tri.nature === 'nombre') {
      const cles = new Float64Array(n);
      for (let i = 0; i < n; i++) cles[i] = nombre((this.fiches[base[i]] as Fiche)[tri.cle]);
      return trierPositions((i, j) => cles[i] - cles[j]);
    }
    /**
     * Clés entières positives : clé et position tiennent dans un seul nombre (clé × n + position), et le tri natif
     * des nombres remplace une comparaison appelée n log n fois. Ex æquo : la position, dans les deux sens.
     */
    const trierEntiers = (cles: Float64Array) => {
      let max = 0;
      for (let i = 0; i < n; i++) if (cles[i] > max) max = cles[i];
      const paquets = new Float64Array(n);
      for (let i = 0; i < n; i++) paquets[i] = (signe > 0 ? cles[i] : max - cles[i]) * n + i;
      paquets.sort();
      const positions = new Int32Array(n);
      for (let i = 0; i < n; i++) positions[i] = base[paquets[i] % n];
      return garder(positions);
    };
    if (tri.nature === 'date') {
      const valeurs = base.map((e) => (this.fiches[e] as Fiche)[tri.cle]);
      const numeriques = clesDatesNumeriques(valeurs);
      if (numeriques) return trierEntiers(numeriques);
      const cles = valeurs.map(cleDate);
      return trierPositions((i, j) => compareBrut(cles[i], cles[j]));
    }
    const parRangs = (rangs: Float64Array) => {
      const cles = new Float64Array(n);
      for (let i = 0; i < n; i++) cles[i] = rangs[base[i]];
      return trierEntiers(cles);
    };
    const rangs = this.rangs(tri.cle);
    if (!(rangs instanceof Promise)) return parRangs(rangs);
    return rangs.then((r) => (version === this.version ? parRangs(r) : this.ordreTrie(tri)));
  }

  /**
   * Fiches visibles : filtre de statut, recherche sans accents sur toutes les propriétés, tri stable.
   * Rend la liste tout de suite quand ses clés sont prêtes, sinon une promesse (recherche, premier tri d'une colonne texte).
   */
  calculer(criteres: CriteresListe): Fiche[] | Promise<Fiche[]> {
    if (this.textesAPreparer) this.preparerTextes();
    const version = this.version;
    const q = normaliserRecherche(criteres.recherche);
    const ordre = criteres.tri ? this.ordreTrie(criteres.tri) : this.ordreBase;
    const direct = q !== '' && this.textesDirects && this.cles.chercherDirect ? this.cles.chercherDirect(q) : null;
    if (q !== '' && !direct && this.preparationEnCours) this.presser();
    const masque = q === '' || direct ? direct : this.textesPrets.then(() => this.cles.chercher(q));
    const assembler = (o: ArrayLike<number>, m: Uint8Array | null): Fiche[] => {
      const { cleStatut, filtreStatut } = criteres;
      const filtre = cleStatut && filtreStatut !== TOUS ? cleStatut : null;
      const r: Fiche[] = [];
      // Sommes des indicateurs dans l'ordre des fiches rendues (mêmes arrondis qu'une addition fiche par fiche).
      const k = this.partsFonctions.length;
      const parts = k > 0 ? this.partsPretes() : null;
      const estExemple = this.exemples;
      const reelles = new Float64Array(k);
      const exemples = new Float64Array(k);
      let nombreReelles = 0;
      for (let i = 0; i < o.length; i++) {
        const e = o[i];
        if (m && m[e] !== 1) continue;
        const f = this.fiches[e] as Fiche;
        if (filtre !== null && f[filtre] !== filtreStatut) continue;
        r.push(f);
        if (parts === null) continue;
        const cible = estExemple[e] === 1 ? exemples : reelles;
        if (cible === reelles) nombreReelles++;
        for (let j = 0; j < k; j++) cible[j] += parts[e * k + j];
      }
      if (parts !== null) this.sommesDe.set(r, Array.from(nombreReelles === 0 ? exemples : reelles));
      return r;
    };
    if (!(masque instanceof Promise) && !(ordre instanceof Promise)) return assembler(ordre, masque);
    return Promise.all([ordre, masque]).then(
      ([o, m]) => (version === this.version ? assembler(o, m) : this.calculer(criteres)),
      () => {
        this.repasserDansLaPage();
        return this.calculer(criteres);
      },
    );
  }
}
