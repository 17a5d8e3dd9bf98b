// Fichier de sauvegarde (l'enveloppe) : écriture et lecture du texte JSON.
// Le format écrit un nombre JSON par octet, indenté de deux espaces : le fichier pèse ~8 fois les données.
// On l'écrit et on le relit par morceaux, sans jamais tenir un tableau JS de millions de nombres.

export const ITERATIONS_PAR_DEFAUT = 600_000;
/** Au-delà, un fichier hostile ou abîmé figerait l'application pendant la dérivation. */
export const ITERATIONS_MAX = 10_000_000;

export interface Enveloppe {
  version: 1;
  algorithme: 'AES-256-GCM';
  kdf: 'PBKDF2-SHA-256';
  iterations: number;
  sel: Uint8Array;
  iv: Uint8Array;
  /** Texte chiffré suivi de l'étiquette d'authentification de 16 octets. */
  donnees: Uint8Array;
}

/** Ce que la restauration lit d'une enveloppe (`version`, `algorithme` et `kdf` ne sont pas examinés). */
export interface EnveloppeLue {
  iterations: number;
  sel: Uint8Array;
  iv: Uint8Array;
  donnees: Uint8Array;
  /** Fichier compact : le texte clair déchiffré est encore compressé. */
  compression?: 'gzip';
}

const LIGNES_OCTETS = Array.from({ length: 256 }, (_, n) => `    ${n}`);
const OCTETS_PAR_MORCEAU = 65_536;

function* morceauxTableau(octets: Uint8Array): Generator<string> {
  if (octets.length === 0) {
    yield '[]';
    return;
  }
  yield '[\n';
  for (let debut = 0; debut < octets.length; debut += OCTETS_PAR_MORCEAU) {
    const fin = Math.min(octets.length, debut + OCTETS_PAR_MORCEAU);
    const lignes = new Array<string>(fin - debut);
    for (let i = debut; i < fin; i++) lignes[i - debut] = LIGNES_OCTETS[octets[i]];
    yield lignes.join(',\n') + (fin < octets.length ? ',\n' : '\n  ]');
  }
}

/** Le texte de l'enveloppe par morceaux ; leur concaténation égale JSON.stringify(objet, null, 2). */
export function* morceauxEnveloppe(e: Enveloppe): Generator<string> {
  yield `{\n  "version": ${e.version},\n  "algorithme": ${JSON.stringify(e.algorithme)},\n  "kdf": ${JSON.stringify(e.kdf)},\n  "iterations": ${e.iterations},\n  "sel": `;
  yield* morceauxTableau(e.sel);
  yield ',\n  "iv": ';
  yield* morceauxTableau(e.iv);
  yield ',\n  "donnees": ';
  yield* morceauxTableau(e.donnees);
  yield '\n}';
}

export function texteEnveloppe(e: Enveloppe): string {
  let texte = '';
  for (const m of morceauxEnveloppe(e)) texte += m;
  return texte;
}

/** Base64 du texte (ASCII) de l'enveloppe, encodé morceau par morceau. */
export async function base64Enveloppe(e: Enveloppe, pause: () => Promise<void> = async () => undefined): Promise<string> {
  let reste = '';
  let resultat = '';
  for (const m of morceauxEnveloppe(e)) {
    const texte = reste + m;
    const coupe = texte.length - (texte.length % 3);
    resultat += btoa(texte.slice(0, coupe));
    reste = texte.slice(coupe);
    await pause();
  }
  return resultat + (reste ? btoa(reste) : '');
}

/** Texte d'un Base64 produit par base64Enveloppe (ASCII), décodé par morceaux. */
export function texteDepuisBase64(base64: string): string {
  const TAILLE = 1 << 20; // multiple de 4
  let texte = '';
  for (let i = 0; i < base64.length; i += TAILLE) texte += atob(base64.slice(i, i + TAILLE));
  return texte;
}

export class EnveloppeInvalide extends Error {}

/** Rend la main à la page entre deux gros morceaux de travail. */
export type Pause = () => Promise<void>;

/** Nombre d'itérations à utiliser : absent (ou 0) → valeur par défaut ; hors de 1…10 000 000 → fichier invalide. */
export function iterationsValides(valeur: unknown): number {
  if (valeur === undefined || valeur === null || valeur === 0) return ITERATIONS_PAR_DEFAUT;
  if (typeof valeur === 'number' && Number.isInteger(valeur) && valeur >= 1 && valeur <= ITERATIONS_MAX) return valeur;
  throw new EnveloppeInvalide('Nombre d’itérations hors limites.');
}

function octetsDepuis(valeur: unknown, membre: string): Uint8Array {
  if (valeur instanceof Uint8Array) return valeur;
  if (Array.isArray(valeur) && valeur.every((v) => Number.isInteger(v) && v >= 0 && v <= 255)) return Uint8Array.from(valeur as number[]);
  throw new EnveloppeInvalide(`Membre ${membre} illisible.`);
}

export function depuisMembres(membres: unknown): EnveloppeLue {
  if (!membres || typeof membres !== 'object' || Array.isArray(membres)) throw new EnveloppeInvalide('Enveloppe illisible.');
  const m = membres as Record<string, unknown>;
  return {
    iterations: iterationsValides(m.iterations),
    sel: octetsDepuis(m.sel, 'sel'),
    iv: octetsDepuis(m.iv, 'iv'),
    donnees: octetsDepuis(m.donnees, 'donnees'),
  };
}

/** Membres d'une enveloppe ; une forme inhabituelle mais valide (tableau à virgule, objet imbriqué…) passe par JSON.parse. */
export async function lireMembres(texte: string, pause?: Pause): Promise<unknown> {
  const rapide = await new LecteurRapide(new SourceTexte(() => null, texte), pause).lire();
  return rapide ?? JSON.parse(texte);
}

export async function lireEnveloppe(texte: string, pause?: Pause): Promise<EnveloppeLue> {
  return depuisMembres(await lireMembres(texte, pause));
}

/**
 * Lit l'enveloppe dont le Base64 est donné, en décodant et en lisant morceau par morceau : le texte entier
 * (~8 fois les données) n'est jamais tenu en mémoire. Réservé aux fichiers écrits ici (forme connue).
 */
export async function lireEnveloppeBase64(base64: string, pause?: Pause): Promise<EnveloppeLue> {
  const TAILLE = 1 << 20; // multiple de 4
  let debut = 0;
  const suivant = () => {
    if (debut >= base64.length) return null;
    const morceau = atob(base64.slice(debut, debut + TAILLE));
    debut += TAILLE;
    return morceau;
  };
  const membres = await new LecteurRapide(new SourceTexte(suivant), pause).lire();
  if (!membres) throw new EnveloppeInvalide('Enveloppe illisible.');
  return depuisMembres(membres);
}

/** Texte fourni morceau par morceau ; les morceaux déjà lus en entier sont oubliés. */
class SourceTexte {
  private morceau = '';
  private debut = 0;
  private precedent = '';
  private epuisee = false;

  constructor(
    private readonly suivant: () => string | null,
    premier = '',
  ) {
    this.morceau = premier;
  }

  /** Code du caractère à la position i (NaN au-delà de la fin) ; i ne recule jamais au-delà du morceau précédent. */
  code(i: number): number {
    for (;;) {
      const j = i - this.debut;
      if (j < this.morceau.length) return j >= 0 ? this.morceau.charCodeAt(j) : this.precedent.charCodeAt(this.precedent.length + j);
      if (!this.avancer()) return Number.NaN;
    }
  }

  /** Texte de a (inclus) à b (exclu), pour les jetons courts (clés, nombres) qui peuvent chevaucher deux morceaux. */
  tranche(a: number, b: number): string {
    let t = '';
    for (let i = a; i < b; i++) t += String.fromCharCode(this.code(i));
    return t;
  }

  private avancer(): boolean {
    if (this.epuisee) return false;
    const m = this.suivant();
    if (m === null) {
      this.epuisee = true;
      return false;
    }
    this.debut += this.morceau.length;
    this.precedent = this.morceau;
    this.morceau = m;
    return true;
  }
}

// Lecteur JSON restreint à ce qu'une enveloppe contient : les tableaux d'octets vont droit dans un Uint8Array.
// Il rend null dès qu'il rencontre autre chose, et la lecture générale prend le relais.
class LecteurRapide {
  private pos = 0;
  constructor(
    private readonly s: SourceTexte,
    private readonly pause: Pause = async () => undefined,
  ) {}

  async lire(): Promise<Record<string, unknown> | null> {
    this.blancs();
    if (!this.car(0x7b)) return null; // {
    const membres: Record<string, unknown> = {};
    this.blancs();
    if (this.car(0x7d)) return this.fin() ? membres : null; // }
    for (;;) {
      this.blancs();
      const cle = this.chaine();
      this.blancs();
      if (cle === null || !this.car(0x3a)) return null; // :
      this.blancs();
      const valeur = await this.valeur();
      if (valeur === INCONNU) return null;
      membres[cle] = valeur;
      this.blancs();
      if (this.car(0x2c)) continue; // ,
      if (this.car(0x7d)) return this.fin() ? membres : null;
      return null;
    }
  }

  private fin(): boolean {
    this.blancs();
    return Number.isNaN(this.s.code(this.pos));
  }

  private blancs(): void {
    for (;;) {
      const c = this.s.code(this.pos);
      if (c === 0x20 || c === 0x0a || c === 0x0d || c === 0x09) this.pos++;
      else return;
    }
  }

  private car(c: number): boolean {
    if (this.s.code(this.pos) !== c) return false;
    this.pos++;
    return true;
  }

  private chaine(): string | null {
    if (this.s.code(this.pos) !== 0x22) return null;
    let i = this.pos + 1;
    for (let c = this.s.code(i); c !== 0x22; c = this.s.code(i)) {
      if (Number.isNaN(c) || i - this.pos > LONGUEUR_JETON_MAX) return null;
      i += c === 0x5c ? 2 : 1;
    }
    try {
      const texte = JSON.parse(this.s.tranche(this.pos, i + 1)) as string;
      this.pos = i + 1;
      return texte;
    } catch {
      return null;
    }
  }

  private async valeur(): Promise<unknown> {
    const c = this.s.code(this.pos);
    if (c === 0x5b) return (await this.octets()) ?? INCONNU; // [
    if (c === 0x22) return this.chaine() ?? INCONNU;
    let fin = this.pos;
    while (fin - this.pos <= LONGUEUR_JETON_MAX && CARACTERES_SCALAIRE.test(String.fromCharCode(this.s.code(fin)))) fin++;
    const jeton = this.s.tranche(this.pos, fin);
    const mots: Record<string, unknown> = { true: true, false: false, null: null };
    if (jeton in mots) {
      this.pos = fin;
      return mots[jeton];
    }
    if (!NOMBRE.test(jeton)) return INCONNU;
    this.pos = fin;
    return Number(jeton);
  }

  /** Tableau d'entiers 0…255 écrits sans signe, décimale ni exposant ; sinon null. */
  private async octets(): Promise<Uint8Array | null> {
    const s = this.s;
    this.pos++; // [
    this.blancs();
    let tampon = new Uint8Array(1024);
    let n = 0;
    if (this.car(0x5d)) return tampon.subarray(0, 0); // ]
    for (;;) {
      this.blancs();
      const debut = this.pos;
      let v = 0;
      let c = s.code(this.pos);
      while (c >= 0x30 && c <= 0x39) {
        v = v * 10 + (c - 0x30);
        c = s.code(++this.pos);
      }
      const chiffres = this.pos - debut;
      if (chiffres === 0 || chiffres > 3 || v > 255 || (chiffres > 1 && s.code(debut) === 0x30)) return null;
      if (n === tampon.length) {
        const plus = new Uint8Array(tampon.length * 2);
        plus.set(tampon);
        tampon = plus;
      }
      tampon[n++] = v;
      // La page reste réactive pendant la lecture d'un gros fichier.
      if ((n & 0x3ffff) === 0) await this.pause();
      this.blancs();
      if (this.car(0x2c)) continue;
      if (this.car(0x5d)) return tampon.slice(0, n);
      return null;
    }
  }
}

/** Au-delà, un jeton (clé, texte, nombre) n'a rien d'une enveloppe : la lecture générale tranchera. */
const LONGUEUR_JETON_MAX = 4096;
const INCONNU = Symbol('inconnu');
const CARACTERES_SCALAIRE = /[-+.eE0-9a-z]/;
const NOMBRE = /^-?(?:0|[1-9]\d*)(?:\.\d+)?(?:[eE][+-]?\d+)?$/;
