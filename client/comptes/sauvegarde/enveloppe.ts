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

function depuisMembres(membres: unknown): EnveloppeLue {
  if (!membres || typeof membres !== 'object' || Array.isArray(membres)) throw new EnveloppeInvalide('Enveloppe illisible.');
  const m = membres as Record<string, unknown>;
  return {
    iterations: iterationsValides(m.iterations),
    sel: octetsDepuis(m.sel, 'sel'),
    iv: octetsDepuis(m.iv, 'iv'),
    donnees: octetsDepuis(m.donnees, 'donnees'),
  };
}

/** Lit une enveloppe ; une forme inhabituelle mais valide (tableau à virgule, objet imbriqué…) passe par JSON.parse. */
export function lireEnveloppe(texte: string): EnveloppeLue {
  const rapide = new LecteurRapide(texte).lire();
  return depuisMembres(rapide ?? JSON.parse(texte));
}

// Lecteur JSON restreint à ce qu'une enveloppe contient : les tableaux d'octets vont droit dans un Uint8Array.
// Il rend null dès qu'il rencontre autre chose, et la lecture générale prend le relais.
class LecteurRapide {
  private pos = 0;
  constructor(private readonly t: string) {}

  lire(): Record<string, unknown> | null {
    this.blancs();
    if (!this.car('{')) return null;
    const membres: Record<string, unknown> = {};
    this.blancs();
    if (this.car('}')) return this.fin() ? membres : null;
    for (;;) {
      this.blancs();
      const cle = this.chaine();
      this.blancs();
      if (cle === null || !this.car(':')) return null;
      this.blancs();
      const valeur = this.valeur();
      if (valeur === INCONNU) return null;
      membres[cle] = valeur;
      this.blancs();
      if (this.car(',')) continue;
      if (this.car('}')) return this.fin() ? membres : null;
      return null;
    }
  }

  private fin(): boolean {
    this.blancs();
    return this.pos === this.t.length;
  }

  private blancs(): void {
    const t = this.t;
    for (;;) {
      const c = t.charCodeAt(this.pos);
      if (c === 0x20 || c === 0x0a || c === 0x0d || c === 0x09) this.pos++;
      else return;
    }
  }

  private car(c: string): boolean {
    if (this.t[this.pos] !== c) return false;
    this.pos++;
    return true;
  }

  private chaine(): string | null {
    if (this.t[this.pos] !== '"') return null;
    let i = this.pos + 1;
    while (i < this.t.length && this.t[i] !== '"') i += this.t[i] === '\\' ? 2 : 1;
    if (i >= this.t.length) return null;
    try {
      const s = JSON.parse(this.t.slice(this.pos, i + 1)) as string;
      this.pos = i + 1;
      return s;
    } catch {
      return null;
    }
  }

  private valeur(): unknown {
    const c = this.t[this.pos];
    if (c === '[') return this.octets() ?? INCONNU;
    if (c === '"') return this.chaine() ?? INCONNU;
    for (const [mot, v] of [['true', true], ['false', false], ['null', null]] as const) {
      if (this.t.startsWith(mot, this.pos)) {
        this.pos += mot.length;
        return v;
      }
    }
    NOMBRE.lastIndex = this.pos;
    const m = NOMBRE.exec(this.t);
    if (!m) return INCONNU;
    this.pos += m[0].length;
    return Number(m[0]);
  }

  /** Tableau d'entiers 0…255 écrits sans signe, décimale ni exposant ; sinon null. */
  private octets(): Uint8Array | null {
    const t = this.t;
    this.pos++; // [
    this.blancs();
    let tampon = new Uint8Array(1024);
    let n = 0;
    if (this.car(']')) return tampon.subarray(0, 0);
    for (;;) {
      this.blancs();
      const debut = this.pos;
      let v = 0;
      let c = t.charCodeAt(this.pos);
      while (c >= 0x30 && c <= 0x39) {
        v = v * 10 + (c - 0x30);
        c = t.charCodeAt(++this.pos);
      }
      const chiffres = this.pos - debut;
      if (chiffres === 0 || chiffres > 3 || v > 255 || (chiffres > 1 && t.charCodeAt(debut) === 0x30)) return null;
      if (n === tampon.length) {
        const plus = new Uint8Array(tampon.length * 2);
        plus.set(tampon);
        tampon = plus;
      }
      tampon[n++] = v;
      this.blancs();
      if (this.car(',')) continue;
      if (this.car(']')) return tampon.slice(0, n);
      return null;
    }
  }
}

const INCONNU = Symbol('inconnu');
const NOMBRE = /-?(?:0|[1-9]\d*)(?:\.\d+)?(?:[eE][+-]?\d+)?/y;
