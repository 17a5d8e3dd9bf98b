import type { Orientation } from '../pdf/types';

// Mesures de l'aperçu A4 : feuille en pixels CSS, pagination par nombre de lignes, zoom.

export const ECHELLE_MIN = 0.24;
export const ECHELLE_MAX = 2;
export const PAS_ZOOM = 0.12;

export function tailleFeuille(orientation: Orientation): { largeur: number; hauteur: number } {
  return orientation === 'landscape' ? { largeur: 1123, hauteur: 794 } : { largeur: 794, hauteur: 1123 };
}

export function lignesParPage(orientation: Orientation): number {
  return orientation === 'landscape' ? 10 : 16;
}

export function nombrePages(nombreLignes: number, orientation: Orientation): number {
  return Math.max(1, Math.ceil(nombreLignes / lignesParPage(orientation)));
}

/** Indices [début, fin) des lignes de la page (numérotée à partir de 1). */
export function tranchePage(page: number, orientation: Orientation): [number, number] {
  const taille = lignesParPage(orientation);
  return [(page - 1) * taille, page * taille];
}

function borner(x: number): number {
  return Math.min(ECHELLE_MAX, Math.max(ECHELLE_MIN, x));
}

export function echelleAjustee(largeurScene: number, largeurFeuille: number): number {
  const w = Math.max(240, largeurScene - 20);
  return borner(Math.round(Math.min(1, w / largeurFeuille) * 10_000) / 10_000);
}

export function echelleZoom(echelle: number, sens: 1 | -1): number {
  return borner(Math.round((echelle + sens * PAS_ZOOM) * 1000) / 1000);
}

export function pourcentage(echelle: number): string {
  return `${Math.round(echelle * 100)} %`;
}

/** Taille du cadre qui porte la feuille mise à l'échelle. */
export function tailleCadre(
  orientation: Orientation,
  echelle: number,
  hauteurContenu: number,
): { largeur: number; hauteur: number } {
  const f = tailleFeuille(orientation);
  return { largeur: Math.ceil(f.largeur * echelle), hauteur: Math.ceil(Math.max(f.hauteur, hauteurContenu) * echelle) };
}
