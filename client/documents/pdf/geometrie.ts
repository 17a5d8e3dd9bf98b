import type { Densite, Orientation, TypeDocument } from './types';

export interface GeometrieA4 {
  margePt: number;
  largeurUtilePt: number;
  margeCssMm: number;
  maxColonnes: number;
  maxChampsVierge: number;
  taillePolicePt: number;
}

const GEOMETRIES: Record<Orientation, GeometrieA4> = {
  portrait: { margePt: 28, largeurUtilePt: 539, margeCssMm: 12, maxColonnes: 6, maxChampsVierge: 5, taillePolicePt: 9 },
  landscape: { margePt: 28, largeurUtilePt: 786, margeCssMm: 10, maxColonnes: 9, maxChampsVierge: 8, taillePolicePt: 8.5 },
};

export function geometrieA4(orientation?: Orientation): GeometrieA4 {
  return GEOMETRIES[orientationSure(orientation)];
}

/** Toute valeur autre que "landscape" vaut "portrait". */
export function orientationSure(orientation?: string | null): Orientation {
  return orientation === 'landscape' ? 'landscape' : 'portrait';
}

export function orientationRecommandee(type: TypeDocument | string): Orientation {
  return type === 'liste' || type === 'vierge' ? 'landscape' : 'portrait';
}

export function libelleOrientation(orientation?: Orientation): string {
  return orientationSure(orientation) === 'landscape' ? 'Paysage (A4 horizontal)' : 'Portrait (A4 vertical)';
}

export function libelleCourtOrientation(orientation?: Orientation): string {
  return orientationSure(orientation) === 'landscape' ? 'A4 Paysage' : 'A4 Portrait';
}

/** « Portrait » ou « Paysage », pour les boutons et les messages. */
export function motOrientation(orientation?: Orientation): string {
  return orientationSure(orientation) === 'landscape' ? 'Paysage' : 'Portrait';
}

export const COULEURS = {
  marine: '#1D3F91',
  or: '#E8A808',
  texte: '#111318',
  mentions: '#334155',
  ligneSignature: '#475569',
  pied: '#5A6070',
  bordureExterieure: '#64748B',
  bordureInterieure: '#94A3B8',
  bordureEnteteHtml: '#93A8D8',
  zebre: '#F8FAFC',
  filetClair: '#CBD5E1',
  blanc: '#FFFFFF',
} as const;

export const DENSITES: readonly Densite[] = ['compact', 'normal', 'confort'];

/** Marges intérieures CSS (écran, page d'impression, aperçu). */
export const PADDING_CSS: Record<Densite, string> = {
  compact: '6px 9px',
  normal: '10px 12px',
  confort: '14px 16px',
};

const PADDING_PDF_H_PAYSAGE: Record<Densite, number> = { compact: 3.5, normal: 5, confort: 7.5 };
const PADDING_PDF_V: Record<Densite, number> = { compact: 3, normal: 4.8, confort: 7.2 };

export function paddingPdf(densite: Densite, orientation: Orientation): { horizontal: number; vertical: number } {
  const paysage = PADDING_PDF_H_PAYSAGE[densite];
  // En portrait la largeur est plus comptée : un demi-point de moins, jamais sous 3,5.
  const horizontal = orientation === 'landscape' ? paysage : Math.max(3.5, paysage - 0.5);
  return { horizontal, vertical: PADDING_PDF_V[densite] };
}

export function densiteSure(densite?: string | null): Densite {
  return densite === 'compact' || densite === 'confort' ? densite : 'normal';
}
