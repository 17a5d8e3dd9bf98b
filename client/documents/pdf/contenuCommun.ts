import type { AlignementH, DocumentA4, StructureDocument } from './types';

// Textes communs au PDF, à la page d'impression et à l'aperçu : une seule source.

export function lignesEntete(s: StructureDocument): string[] {
  return [s.nomOrganisme, ...(Array.isArray(s.niveaux) ? s.niveaux : [])].filter((l) => typeof l === 'string' && l.trim() !== '');
}

export function referencePresente(doc: Pick<DocumentA4, 'reference'>): boolean {
  return typeof doc.reference === 'string' && doc.reference !== '';
}

/** Mentions de droite, « Réf. : » quand il y a une référence, puis la date ; lignes vides écartées. */
export function lignesMentions(doc: Pick<DocumentA4, 'structure' | 'reference' | 'dateDocument'>): string[] {
  const mentions = (doc.structure.mentionsDroite ?? '').split(/\r?\n/);
  if (referencePresente(doc)) mentions.push(`Réf. : ${doc.reference}`);
  mentions.push(`Date : ${doc.dateDocument}`);
  return mentions.filter((l) => l.trim() !== '');
}

export function lignesSignataire(doc: Pick<DocumentA4, 'structure' | 'dateDocument'>): {
  faitA: string;
  fonction: string;
  identite: string;
} {
  const s = doc.structure;
  const ville = (s.villeSignature ?? '').trim() || '________';
  const fonction = (s.signataireFonction ?? '').trim() || 'Le Responsable';
  const identite = [s.signataireTitre, s.signataireNom]
    .map((p) => (p ?? '').trim())
    .filter((p) => p !== '')
    .join(' ');
  return { faitA: `Fait à ${ville}, le ${doc.dateDocument}`, fonction, identite };
}

export function imagesSignature(s: StructureDocument): { signature?: string; cachet?: string } {
  return {
    signature: s.apposerSignature && s.signatureDataUrl ? s.signatureDataUrl : undefined,
    cachet: s.apposerCachet && s.cachetDataUrl ? s.cachetDataUrl : undefined,
  };
}

export function logoApplicable(s: StructureDocument): string | undefined {
  return s.afficherLogo && s.logoDataUrl ? s.logoDataUrl : undefined;
}

export function enteteHorizontale(doc: DocumentA4, c: number): AlignementH {
  return doc.alignementsEntetes?.[c]?.h ?? doc.alignements[c] ?? 'left';
}

export function celluleHorizontale(doc: DocumentA4, r: number, c: number): AlignementH {
  return doc.alignementsCellules?.[r]?.[c]?.h ?? doc.alignements[c] ?? 'left';
}

/** Largeurs données, seulement quand il y en a une par en-tête. */
export function largeursApplicables(doc: Pick<DocumentA4, 'entetes' | 'largeursColonnes'>): string[] | undefined {
  const l = doc.largeursColonnes;
  return l && doc.entetes.length > 0 && l.length === doc.entetes.length ? l : undefined;
}
