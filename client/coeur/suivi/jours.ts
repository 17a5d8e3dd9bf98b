// Dates JJ/MM/AAAA ramenées à des numéros de jour (UTC) : comparaisons et écarts sans fuseau horaire.

const MS_JOUR = 86_400_000;
const DATE_FR = /^(\d{2})\/(\d{2})\/(\d{4})$/;

// Les mêmes dates reviennent des milliers de fois dans une cohorte : on garde chaque conversion (mémoire bornée).
const memoire = new Map<string, number | null>();
const MEMOIRE_MAX = 50_000;

/** Numéro du jour d'une date JJ/MM/AAAA ; `null` pour un texte vide ou une date qui n'existe pas. */
export function numeroJour(texte: unknown): number | null {
  // Forme exacte JJ/MM/AAAA (presque toutes les dates) : lue chiffre à chiffre, sans table ni expression.
  if (typeof texte === 'string' && texte.length === 10) {
    const n = lireJJMMAAAA(texte);
    if (n !== undefined) return n;
  }
  const cle = typeof texte === 'string' ? texte : String(texte ?? '');
  const connu = memoire.get(cle);
  if (connu !== undefined) return connu;
  const n = convertir(cle);
  if (memoire.size >= MEMOIRE_MAX) memoire.clear();
  memoire.set(cle, n);
  return n;
}

function chiffre(t: string, i: number): number {
  const c = t.charCodeAt(i) - 0x30;
  return c >= 0 && c <= 9 ? c : -1;
}

/** `undefined` : pas exactement dix caractères JJ/MM/AAAA (la voie générale décide) ; `null` : date qui n'existe pas. */
function lireJJMMAAAA(t: string): number | null | undefined {
  if (t.charCodeAt(2) !== 0x2f || t.charCodeAt(5) !== 0x2f) return undefined;
  const j1 = chiffre(t, 0);
  const j2 = chiffre(t, 1);
  const m1 = chiffre(t, 3);
  const m2 = chiffre(t, 4);
  const a1 = chiffre(t, 6);
  const a2 = chiffre(t, 7);
  const a3 = chiffre(t, 8);
  const a4 = chiffre(t, 9);
  if ((j1 | j2 | m1 | m2 | a1 | a2 | a3 | a4) < 0) return undefined;
  const j = j1 * 10 + j2;
  const m = m1 * 10 + m2;
  const a = a1 * 1000 + a2 * 100 + a3 * 10 + a4;
  // Date.UTC lit les années 0 à 99 comme 1900 à 1999 : la voie générale les refuse, celle-ci aussi.
  if (a < 100 || m < 1 || m > 12 || j < 1 || j > joursDansMois(a, m)) return null;
  return numeroCivil(a, m, j);
}

function convertir(texte: string): number | null {
  const m = DATE_FR.exec(texte.trim());
  if (!m) return null;
  const [j, mo, a] = [Number(m[1]), Number(m[2]), Number(m[3])];
  const ms = Date.UTC(a, mo - 1, j);
  const d = new Date(ms);
  // Date.UTC accepte le 31/02 en le reportant : on refuse ce qui ne retombe pas sur le même jour.
  if (d.getUTCFullYear() !== a || d.getUTCMonth() !== mo - 1 || d.getUTCDate() !== j) return null;
  return Math.round(ms / MS_JOUR);
}

/** Numéro du jour d'un instant ISO 8601 (date UTC), `null` s'il est illisible. */
export function numeroJourIso(texte: unknown): number | null {
  const ms = Date.parse(String(texte ?? ''));
  return Number.isFinite(ms) ? Math.floor(ms / MS_JOUR) : null;
}

/** Année, mois (1-12) et jour d'un numéro de jour, par calcul entier (pas d'objet Date : appelé des milliers de fois). */
function civil(numero: number): { a: number; m: number; j: number } {
  const z = numero + 719_468;
  const ere = Math.floor(z / 146_097);
  const jdE = z - ere * 146_097;
  const adE = Math.floor((jdE - Math.floor(jdE / 1460) + Math.floor(jdE / 36_524) - Math.floor(jdE / 146_096)) / 365);
  const jdA = jdE - (365 * adE + Math.floor(adE / 4) - Math.floor(adE / 100));
  const mp = Math.floor((5 * jdA + 2) / 153);
  const j = jdA - Math.floor((153 * mp + 2) / 5) + 1;
  const m = mp < 10 ? mp + 3 : mp - 9;
  return { a: adE + ere * 400 + (m <= 2 ? 1 : 0), m, j };
}

/** Numéro du jour d'une date civile valide (inverse de `civil`). */
function numeroCivil(a: number, m: number, j: number): number {
  const y = m <= 2 ? a - 1 : a;
  const ere = Math.floor(y / 400);
  const adE = y - ere * 400;
  const jdA = Math.floor((153 * (m > 2 ? m - 3 : m + 9) + 2) / 5) + j - 1;
  const jdE = adE * 365 + Math.floor(adE / 4) - Math.floor(adE / 100) + jdA;
  return ere * 146_097 + jdE - 719_468;
}

function joursDansMois(a: number, m: number): number {
  if (m === 2) return (a % 4 === 0 && a % 100 !== 0) || a % 400 === 0 ? 29 : 28;
  return m === 4 || m === 6 || m === 9 || m === 11 ? 30 : 31;
}

const textes = new Map<number, string>();

export function texteJour(numero: number): string {
  const connu = textes.get(numero);
  if (connu !== undefined) return connu;
  const { a, m, j } = civil(numero);
  const deux = (n: number) => String(n).padStart(2, '0');
  const t = `${deux(j)}/${deux(m)}/${a}`;
  if (textes.size >= MEMOIRE_MAX) textes.clear();
  textes.set(numero, t);
  return t;
}

/** Le jour local d'un objet Date (l'écran passe « aujourd'hui » ainsi). */
export function numeroJourLocal(d: Date): number {
  return Math.round(Date.UTC(d.getFullYear(), d.getMonth(), d.getDate()) / MS_JOUR);
}

/** Même jour N mois plus tard (fin de mois ramenée au dernier jour : 31/08 + 6 mois = 28/02). */
// Les échéances (18 mois, 9 mois, 3 mois…) se recalculent pour chaque enfant et chaque période : gardées aussi.
const sommes = new Map<number, number>();

export function ajouterMois(numero: number, mois: number): number {
  if (!Number.isInteger(mois) || mois < -512 || mois > 511) return calculerMois(numero, mois);
  const cle = numero * 1024 + mois + 512;
  const connue = sommes.get(cle);
  if (connue !== undefined) return connue;
  const n = calculerMois(numero, mois);
  if (sommes.size >= MEMOIRE_MAX) sommes.clear();
  sommes.set(cle, n);
  return n;
}

function calculerMois(numero: number, mois: number): number {
  const { a, m, j } = civil(numero);
  const total = a * 12 + (m - 1) + mois;
  const an = Math.floor(total / 12);
  const mo = total - an * 12 + 1;
  return numeroCivil(an, mo, Math.min(j, joursDansMois(an, mo)));
}
