import type { AlignementH, DocumentA4, StructureDocument } from './types';

// Textes communs au PDF, à la page d'impression et à l'aperçu : une seule source.

export function lignesEntete(s: StructureDocument): string[] {
  return [s.nomOrganisme, ...(Array.isArray(s.niveaux) ? s.niveaux : [])].filter((l) => typeof l === 'string' && l.trim() !== '');
}

/**
 * Nom de l'organisme et niveaux, chacun à sa place : sans nom, aucun niveau n'est promu au style du nom
 * (le nom reste vide, comme le veulent les paramètres).
 */
export function identiteEntete(s: StructureDocument): { nom: string; niveaux: string[] } {
  const nom = typeof s.nomOrganisme === 'string' ? s.nomOrganisme.trim() : '';
  const niveaux = (Array.isArray(s.niveaux) ? s.niveaux : []).filter((l) => typeof l === 'string' && l.trim() !== '');
  return { nom: nom === '' ? '' : s.nomOrganisme, niveaux };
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

const SIGNATURE_PNG = [0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a];
const SIGNATURE_JPEG = [0xff, 0xd8, 0xff];

const commencePar = (octets: string, signature: readonly number[]) => signature.every((o, i) => octets.charCodeAt(i) === o);
const u32 = (o: string, i: number) => ((o.charCodeAt(i) << 24) | (o.charCodeAt(i + 1) << 16) | (o.charCodeAt(i + 2) << 8) | o.charCodeAt(i + 3)) >>> 0;

/** Morceaux d'un PNG tous dans le fichier, IHDR en tête, au moins un IDAT, IEND atteint. */
function structurePngValide(o: string): boolean {
  if (!commencePar(o, SIGNATURE_PNG) || u32(o, 8) !== 13 || o.slice(12, 16) !== 'IHDR') return false;
  let idat = false;
  for (let pos = 8; pos + 12 <= o.length; ) {
    const fin = pos + 12 + u32(o, pos);
    if (fin > o.length) return false;
    const type = o.slice(pos + 4, pos + 8);
    if (type === 'IEND') return idat;
    if (type === 'IDAT') idat = true;
    pos = fin;
  }
  return false;
}

/**
 * L'image telle quelle si le moteur PDF sait l'intégrer (PNG ou JPEG en data URL Base64, structure comprise) ;
 * sinon rien : une image WebP, SVG ou abîmée est écartée au lieu de faire échouer tout le document
 * (un PNG tronqué fait en outre tourner le décodeur du moteur de longues secondes).
 */
export function imageIntegrablePdf(url: string | undefined): string | undefined {
  const m = url ? /^data:image\/(png|jpe?g);base64,/i.exec(url) : null;
  if (!url || !m) return undefined;
  let octets: string;
  try {
    octets = atob(url.slice(m[0].length));
  } catch {
    return undefined;
  }
  if (m[1].toLowerCase() === 'png') return structurePngValide(octets) ? url : undefined;
  return commencePar(octets, SIGNATURE_JPEG) ? url : undefined;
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
