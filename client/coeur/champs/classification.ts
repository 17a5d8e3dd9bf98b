import type { TypeChamp } from '../catalogue/types';

// Règles par clé : quelles colonnes sont des montants, comment elles s'alignent, quelle couleur prend un statut.

const contientUn = (texte: string, fragments: readonly string[]): boolean => {
  const t = texte.toLowerCase();
  return fragments.some((f) => t.includes(f));
};

const CLES_MONTANT_CALCULE = ['total', 'reste', 'valeur', 'montant', 'cout', 'recette'];

export function estMontantChamp(cle: string, type: TypeChamp): boolean {
  if (type === 'montant') return true;
  return type === 'calcule' && contientUn(cle, CLES_MONTANT_CALCULE);
}

const NUMERIQUES_CALCULES = [
  'total', 'reste', 'valeur', 'montant', 'cout', 'recette', 'solde', 'net', 'brut', 'prix', 'part',
  'ecart', 'arriere', 'avance', 'moyenne', 'note', 'taux', 'qte', 'quantite', 'nb', 'nombre',
];
const NUMERIQUES_AUTRES = [
  'montant', 'prix', 'total', 'reste', 'solde', 'tarif', 'cout', 'recette', 'salaire', 'frais',
  'ecolage', 'acompte', 'versement', 'qte', 'quantite', 'moyenne',
];
const DEBUTS_CENTRES = ['code', 'ref', 'reference', 'numero', 'num', 'matricule', 'immatriculation', 'prefixe', 'identifiant'];

export type Alignement = 'left' | 'center' | 'right';

export function alignementParDefaut(cle: string, type: TypeChamp): Alignement {
  if (type === 'montant' || type === 'decimal' || type === 'entier') return 'right';
  if (contientUn(cle, type === 'calcule' ? NUMERIQUES_CALCULES : NUMERIQUES_AUTRES)) return 'right';
  if (type === 'date' || type === 'statut') return 'center';
  const debut = cle.trim().toLowerCase();
  // « id » seulement comme mot entier : « id_mere » oui, « idee » non.
  if (DEBUTS_CENTRES.some((d) => debut.startsWith(d)) || /^id(?![a-z0-9])/.test(debut)) return 'center';
  if (contientUn(cle, ['date', 'statut', 'etat'])) return 'center';
  return 'left';
}

export type CouleurStatut = 'vert' | 'orange' | 'rouge' | 'gris' | '';

const REGLES_COULEUR: readonly [CouleurStatut, readonly string[]][] = [
  ['vert', ['pay', 'valid', 'term', 'actif', 'service', 'confirm']],
  ['orange', ['attent', 'cours', 'bas', 'planif', 'garage', 'suivi']],
  ['rouge', ['annul', 'rejet', 'retard', 'suspend']],
  ['gris', ['archiv']],
];

/** Classe de couleur du badge ; "" garde le bleu par défaut. */
export function couleurStatut(statut: unknown): CouleurStatut {
  const t = String(statut ?? '').toLowerCase();
  for (const [couleur, fragments] of REGLES_COULEUR) if (fragments.some((f) => t.includes(f))) return couleur;
  return '';
}

export const TEINTES_STATUT: Readonly<Record<Exclude<CouleurStatut, ''> | 'bleu', string>> = {
  bleu: '#2563EB',
  vert: '#15803D',
  orange: '#B45309',
  rouge: '#DC2626',
  gris: '#6B7280',
};
