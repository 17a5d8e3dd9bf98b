import { numeroJour } from './jours';

// Périodes du rapport : un mois ou un trimestre civil, avec leur écriture pour l'import du district.

export type Periode = { type: 'mois'; annee: number; mois: number } | { type: 'trimestre'; annee: number; trimestre: number };

const NOMS_MOIS = ['janvier', 'février', 'mars', 'avril', 'mai', 'juin', 'juillet', 'août', 'septembre', 'octobre', 'novembre', 'décembre'];

function moisValide(p: Periode): boolean {
  if (!Number.isInteger(p.annee) || p.annee < 1900 || p.annee > 2100) return false;
  return p.type === 'mois' ? Number.isInteger(p.mois) && p.mois >= 1 && p.mois <= 12 : Number.isInteger(p.trimestre) && p.trimestre >= 1 && p.trimestre <= 4;
}

/** Premier et dernier jour (inclus) de la période ; `null` pour une période impossible. */
export function bornesPeriode(p: Periode): { debut: number; fin: number } | null {
  if (!moisValide(p)) return null;
  const premierMois = p.type === 'mois' ? p.mois : (p.trimestre - 1) * 3 + 1;
  const nbMois = p.type === 'mois' ? 1 : 3;
  const deux = (n: number) => String(n).padStart(2, '0');
  const debut = numeroJour(`01/${deux(premierMois)}/${p.annee}`);
  const apres = premierMois + nbMois > 12 ? numeroJour(`01/01/${p.annee + 1}`) : numeroJour(`01/${deux(premierMois + nbMois)}/${p.annee}`);
  if (debut === null || apres === null) return null;
  return { debut, fin: apres - 1 };
}

/** Écriture de la période à l'import : « 202612 » pour un mois, « 2026Q4 » pour un trimestre. */
export function codePeriode(p: Periode): string {
  return p.type === 'mois' ? `${p.annee}${String(p.mois).padStart(2, '0')}` : `${p.annee}Q${p.trimestre}`;
}

export function libellePeriode(p: Periode): string {
  return p.type === 'mois' ? `${NOMS_MOIS[p.mois - 1] ?? '?'} ${p.annee}` : `${p.trimestre}${p.trimestre === 1 ? 'er' : 'e'} trimestre ${p.annee}`;
}

/** Le mois qui précède celui du jour donné : le rapport mensuel porte d'habitude sur le mois écoulé. */
export function moisPrecedent(maintenant: Date): Periode {
  const m = maintenant.getMonth(); // 0 = janvier : le mois précédent en base 1 vaut m, sauf en janvier
  return m === 0 ? { type: 'mois', annee: maintenant.getFullYear() - 1, mois: 12 } : { type: 'mois', annee: maintenant.getFullYear(), mois: m };
}

/** La période d'un code « 202611 » ou « 2026Q4 » ; `null` pour un code illisible. */
export function periodeDuCode(code: string): Periode | null {
  const m = /^(\d{4})(?:(\d{2})|Q([1-4]))$/.exec(code);
  if (!m) return null;
  const p: Periode = m[2] ? { type: 'mois', annee: Number(m[1]), mois: Number(m[2]) } : { type: 'trimestre', annee: Number(m[1]), trimestre: Number(m[3]) };
  return bornesPeriode(p) ? p : null;
}
