import { rangsCollation } from './cles';
import type { Fiche, NatureTri, SensTri } from './types';

const DATE_FR = /^(\d{2})\/(\d{2})\/(\d{4})$/;

function nombre(valeur: unknown): number {
  if (valeur === undefined || valeur === null || valeur === '') return 0;
  const n = Number(valeur);
  return Number.isFinite(n) ? n : 0;
}

function texte(valeur: unknown): string {
  return valeur === undefined || valeur === null ? '' : String(valeur);
}

/** JJ/MM/AAAA devient AAAA-MM-JJ pour comparer l'année, puis le mois, puis le jour. */
export function cleDate(valeur: unknown): string {
  const t = texte(valeur);
  const m = DATE_FR.exec(t);
  return m ? `${m[3]}-${m[2]}-${m[1]}` : t;
}

/** Nombre écrit par `longueur` chiffres à partir de `debut` ; NaN si un caractère n'est pas un chiffre. */
export function chiffres(v: string, debut: number, longueur: number): number {
  let n = 0;
  for (let k = debut; k < debut + longueur; k++) {
    const c = v.charCodeAt(k) - 48;
    if (c < 0 || c > 9) return NaN;
    n = n * 10 + c;
  }
  return n;
}

/**
 * Clés de date en nombres qui rangent comme `cleDate` : AAAAMMJJ + 1, et 0 pour une valeur vide. `null` dès qu'une
 * valeur n'est ni vide ni JJ/MM/AAAA (le tri passe alors par les textes).
 */
export function clesDatesNumeriques(valeurs: readonly unknown[]): Float64Array | null {
  const cles = new Float64Array(valeurs.length);
  for (let i = 0; i < valeurs.length; i++) {
    const v = valeurs[i];
    if (v === undefined || v === null || v === '') continue;
    if (typeof v !== 'string' || v.length !== 10 || v.charCodeAt(2) !== 47 || v.charCodeAt(5) !== 47) return null;
    const n = chiffres(v, 6, 4) * 10_000 + chiffres(v, 3, 2) * 100 + chiffres(v, 0, 2);
    if (Number.isNaN(n)) return null;
    cles[i] = n + 1;
  }
  return cles;
}

const compareBrut = (a: string, b: string) => (a < b ? -1 : a > b ? 1 : 0);

/**
 * Tri stable sur une colonne : les ex æquo gardent l'ordre de chargement.
 * Les clés sont calculées une fois par fiche, pas à chaque comparaison.
 */
export function trierFiches(fiches: readonly Fiche[], cle: string, nature: NatureTri, sens: SensTri): Fiche[] {
  const signe = sens === 'desc' ? -1 : 1;
  const n = fiches.length;
  const ordre = Array.from({ length: n }, (_, i) => i);
  if (nature === 'nombre') {
    const cles = fiches.map((f) => nombre(f[cle]));
    ordre.sort((i, j) => signe * (cles[i] - cles[j]) || i - j);
  } else if (nature === 'date') {
    const cles = fiches.map((f) => cleDate(f[cle]));
    ordre.sort((i, j) => signe * compareBrut(cles[i], cles[j]) || i - j);
  } else {
    // Rang de chaque valeur distincte : la collation française ne tourne que sur les valeurs distinctes.
    const rangs = rangsCollation(fiches.map((f) => texte(f[cle])));
    ordre.sort((i, j) => signe * (rangs[i] - rangs[j]) || i - j);
  }
  return ordre.map((i) => fiches[i]);
}
