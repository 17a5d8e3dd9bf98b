import type { DefinitionChamp } from '../catalogue/types';

// Textes de présentation d'un champ : libellé court, indication, texte d'exemple, info-bulle.

export interface PresentationChamp {
  label: string;
  labelComplet: string;
  placeholder: string;
  hint: string;
  tooltip: string;
}

const LONGUEUR_MAX = 26;
const GROUPE_DEVISE = /\s*\(\s*(?:F\s*CFA|FCFA|XAF|XOF|CDF|USD|EUR)\s*\)/gi;
const PETITS_MOTS = ['de', 'du', 'des', 'la', 'le', 'les', "d'", "l'", 'et', 'ou', 'en', 'à', 'pour'];
const PARENTHESES_SANS_INDICATION = ['fcfa', 'xaf', 'xof', 'cdf', 'auto'];

const majusculeInitiale = (t: string): string => (t ? t.charAt(0).toUpperCase() + t.slice(1) : t);
const resserrer = (t: string): string => t.replace(/\s+/g, ' ').trim();

function retirerDevises(libelle: string): string {
  return resserrer(libelle.replace(GROUPE_DEVISE, ''));
}

function garderMotsEntiers(texte: string): string {
  let garde = '';
  for (const mot of texte.split(' ')) {
    const essai = garde ? `${garde} ${mot}` : mot;
    if (essai.length <= LONGUEUR_MAX || garde.length < 8) garde = essai;
    else break;
  }
  if (garde.length >= 6) {
    const mots = garde.split(' ');
    if (mots.length > 1 && PETITS_MOTS.includes(mots[mots.length - 1].toLowerCase())) garde = mots.slice(0, -1).join(' ');
  }
  return garde;
}

export function libelleCourt(libelle: string): string {
  const sansDevise = retirerDevises(libelle);
  let t = resserrer(sansDevise.replace(/\s*\([^)]*\)/g, ''));
  if (t.length > LONGUEUR_MAX) {
    const coupure = t.search(/[,;:]/);
    if (coupure >= 0) t = t.slice(0, coupure).trim();
  }
  t = majusculeInitiale(t);
  if (t.length > LONGUEUR_MAX) t = garderMotsEntiers(t);
  return t || sansDevise;
}

function indication(labelComplet: string, type: DefinitionChamp['type'], court: string): string {
  for (const [, contenu] of labelComplet.matchAll(/\(([^)]*)\)/g)) {
    const t = contenu.trim();
    if (t && !PARENTHESES_SANS_INDICATION.includes(t.toLowerCase())) return majusculeInitiale(t);
  }
  switch (type) {
    case 'montant':
      return 'Chiffres uniquement (espaces auto)';
    case 'calcule':
      return 'Calcul automatique en temps réel';
    case 'select':
    case 'statut':
      return 'Choisir une option';
    case 'textarea':
      return 'Notes facultatives';
    default:
      return `Renseigner : ${court.toLowerCase()}`;
  }
}

function texteExemple(type: DefinitionChamp['type'], court: string): string {
  switch (type) {
    case 'montant':
      return 'Ex. 25 000';
    case 'entier':
      return 'Ex. 1';
    case 'decimal':
      return 'Ex. 10,5';
    case 'textarea':
      return 'Précisions ou notes (facultatif)';
    case 'date':
      return 'JJ/MM/AAAA';
    default:
      return `Saisir ${court.toLowerCase()}`;
  }
}

export function presentationChamp(
  champ: Pick<DefinitionChamp, 'cle' | 'libelle' | 'type' | 'obligatoire'>,
  devise = 'FCFA',
): PresentationChamp {
  const labelComplet = (champ.libelle.trim() ? champ.libelle : champ.cle).trim();
  const court = libelleCourt(labelComplet);
  const hint = indication(labelComplet, champ.type, court);
  return {
    label: champ.type === 'montant' ? `${court} (${devise})` : court,
    labelComplet,
    placeholder: texteExemple(champ.type, court),
    hint,
    tooltip: `${labelComplet} — ${hint}`,
  };
}
