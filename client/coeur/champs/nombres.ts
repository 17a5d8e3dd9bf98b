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
  // Au focus, la virgule reste le séparateur décimal que l'on tape.
  if (focalise) return typeof valeur === 'number' ? texte.replace('.', ',') : texte;
  const nettoye = texte.replace(ESPACES, '').replace(',', '.');
  const n = nettoye === '' ? NaN : Number(nettoye);
  if (!Number.isFinite(n)) return texte;
  if (type === 'decimal') {
    return n.toLocaleString('fr-FR', { maximumFractionDigits: 4 }).replace(/\u00A0/g, ' ');
  }
  // Un montant garde sa fraction et s'affiche arrondi, comme dans les listes, fiches et documents.
  const entier = type === 'montant' ? Math.round(n) : Math.trunc(n);
  return (entier < 0 ? '-' : '') + grouperEntier(entier);
}

/** Lecture d'un nombre tapé ou importé : la valeur (ou vide), ou le refus d'une fraction dans un entier. */
export type LectureNombre = { ok: true; valeur: number | '' } | { ok: false };

// Signe, chiffres, puis au plus un séparateur décimal (virgule ou point) suivi de chiffres.
const FORME_NOMBRE = /^(-?)(\d*)(?:[.,](\d*))?$/;

/**
 * Règle unique du formulaire et de l'import CSV. La virgule est décimale (« 2 500,50 » vaut 2500,5) ;
 * des points placés avant la virgule sont des séparateurs de milliers (« 2.500,50 »). Les espaces et
 * tout caractère autre que chiffres, signe et séparateurs sont ignorés (« 12 500 FCFA »). Un texte
 * ambigu (« 1-2 », « 1.2.3 ») donne vide. Une fraction non nulle dans un `entier` est refusée.
 */
export function lireNombreSaisie(texte: string, type: TypeChamp): LectureNombre {
  let t = String(texte ?? '').replace(/[^0-9,.-]/g, '');
  const virgule = t.indexOf(',');
  if (virgule >= 0 && t.indexOf(',', virgule + 1) < 0 && t.lastIndexOf('.') < virgule) t = t.replace(/\./g, '');
  const forme = FORME_NOMBRE.exec(t);
  if (!forme || (forme[2] === '' && !forme[3])) return { ok: true, valeur: '' };
  const fraction = forme[3] ?? '';
  if (type === 'entier' && /[1-9]/.test(fraction)) return { ok: false };
  const n = Number(`${forme[1]}${forme[2] || '0'}.${fraction || '0'}`);
  return Number.isFinite(n) ? { ok: true, valeur: n === 0 ? 0 : n } : { ok: true, valeur: '' };
}

export const messageEntierAttendu = (libelle: string): string => `Le champ « ${libelle} » attend un nombre entier (sans virgule).`;

/** Arrondi à l'entier le plus proche (moitiés vers +∞), groupes de trois, libellé de devise. */
export function formaterMontant(valeur: unknown, devise = 'FCFA'): string {
  const arrondi = Math.round(nombreOuZero(valeur));
  return `${arrondi < 0 ? '-' : ''}${grouperEntier(arrondi)} ${devise}`;
}
