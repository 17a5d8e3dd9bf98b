import type { TypeChamp } from '../catalogue/types';

// Nombres et montants : groupes de trois chiffres séparés par une espace ordinaire.

const ESPACES = /[ \u00A0\u202F]/g;

/** Valeur numérique dans un calcul ou un montant affiché : vide ou illisible compte pour 0. */
export function nombreOuZero(valeur: unknown): number {
  if (typeof valeur === 'number') return Number.isFinite(valeur) ? valeur : 0;
  if (typeof valeur === 'string') {
    const t = valeur.trim();
    if (t === '') return 0;
    const n = Number(t);
    return Number.isFinite(n) ? n : 0;
  }
  return 0;
}

function grouperEntier(entier: number): string {
  const chiffres = BigInt(Math.abs(entier)).toString();
  return chiffres.replace(/\B(?=(\d{3})+(?!\d))/g, ' ');
}

export function formaterNombreSaisie(valeur: unknown, type: TypeChamp, focalise: boolean): string {
  if (valeur === undefined || valeur === null || valeur === '') return '';
  const texte = String(valeur);
  if (focalise) return texte;
  const nettoye = texte.replace(ESPACES, '').replace(',', '.');
  const n = nettoye === '' ? NaN : Number(nettoye);
  if (!Number.isFinite(n)) return texte;
  if (type === 'decimal') {
    return n.toLocaleString('fr-FR', { maximumFractionDigits: 4 }).replace(/\u00A0/g, ' ');
  }
  const entier = Math.trunc(n);
  return (entier < 0 ? '-' : '') + grouperEntier(entier);
}

export function lireNombreSaisie(texte: string, decimal: boolean): number | '' {
  let t = String(texte ?? '').replace(ESPACES, '').replace(',', '.');
  t = t.replace(decimal ? /[^0-9.-]/g : /[^0-9-]/g, '');
  if (t === '' || t === '-' || t === '.' || t === '-.') return '';
  const n = Number(t);
  return Number.isFinite(n) ? n : '';
}

/** Arrondi à l'entier le plus proche (moitiés vers +∞), groupes de trois, libellé de devise. */
export function formaterMontant(valeur: unknown, devise = 'FCFA'): string {
  const arrondi = Math.round(nombreOuZero(valeur));
  return `${arrondi < 0 ? '-' : ''}${grouperEntier(arrondi)} ${devise}`;
}
