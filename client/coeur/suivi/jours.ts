// Dates JJ/MM/AAAA ramenées à des numéros de jour (UTC) : comparaisons et écarts sans fuseau horaire.

const MS_JOUR = 86_400_000;
const DATE_FR = /^(\d{2})\/(\d{2})\/(\d{4})$/;

// Les mêmes dates reviennent des milliers de fois dans une cohorte : on garde chaque conversion (mémoire bornée).
const memoire = new Map<string, number | null>();
const MEMOIRE_MAX = 50_000;

/** Numéro du jour d'une date JJ/MM/AAAA ; `null` pour un texte vide ou une date qui n'existe pas. */
export function numeroJour(texte: unknown): number | null {
  const cle = typeof texte === 'string' ? texte : String(texte ?? '');
  const connu = memoire.get(cle);
  if (connu !== undefined) return connu;
  const n = convertir(cle);
  if (memoire.size >= MEMOIRE_MAX) memoire.clear();
  memoire.set(cle, n);
  return n;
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

export function texteJour(numero: number): string {
  const d = new Date(numero * MS_JOUR);
  const deux = (n: number) => String(n).padStart(2, '0');
  return `${deux(d.getUTCDate())}/${deux(d.getUTCMonth() + 1)}/${d.getUTCFullYear()}`;
}

/** Le jour local d'un objet Date (l'écran passe « aujourd'hui » ainsi). */
export function numeroJourLocal(d: Date): number {
  return Math.round(Date.UTC(d.getFullYear(), d.getMonth(), d.getDate()) / MS_JOUR);
}

/** Même jour N mois plus tard (fin de mois ramenée au dernier jour : 31/08 + 6 mois = 28/02). */
export function ajouterMois(numero: number, mois: number): number {
  const d = new Date(numero * MS_JOUR);
  const a = d.getUTCFullYear();
  const m = d.getUTCMonth() + mois;
  const dernier = new Date(Date.UTC(a, m + 1, 0)).getUTCDate();
  return Math.round(Date.UTC(a, m, Math.min(d.getUTCDate(), dernier)) / MS_JOUR);
}
