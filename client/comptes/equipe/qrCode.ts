// QR Code d'un lien d'invitation : octets UTF-8 en mode octet, correction L, masque 0, plus petite version 1 à 8.
// La bibliothèque forme la matrice avec ces réglages imposés ; le dessin SVG est le nôtre.
import { create } from 'qrcode';

/** Mots de code de données au niveau L, versions 1 à 8. */
const CAPACITES_L = [19, 34, 55, 80, 108, 136, 156, 194] as const;
/** Mode et longueur sur 8 bits, plus le terminateur : deux mots de code. */
const SURCOUT = 2;
export const OCTETS_MAX = CAPACITES_L[CAPACITES_L.length - 1] - SURCOUT;
const ZONE_CALME = 4;

/** Plus petite version qui tient les octets et leur surcoût. */
export function versionPour(nbOctets: number): number {
  const i = CAPACITES_L.findIndex((c) => nbOctets + SURCOUT <= c);
  return i < 0 ? CAPACITES_L.length : i + 1;
}

/** Matrice du symbole (vrai = module sombre) ; un texte trop long est coupé à 192 octets. */
export function matriceQr(texte: string): { version: number; taille: number; sombre(ligne: number, colonne: number): boolean } {
  const octets = new TextEncoder().encode(texte).slice(0, OCTETS_MAX);
  const version = versionPour(octets.length);
  const qr = create([{ data: octets, mode: 'byte' }], { version, errorCorrectionLevel: 'L', maskPattern: 0 });
  const modules = qr.modules;
  return { version, taille: modules.size, sombre: (l, c) => Boolean(modules.get(l, c)) };
}

/** Image SVG (URL de données) du QR Code du texte, de `taille` pixels de côté, zone calme de 4 modules. */
export function qrCodeSvg(texte: string, taille: number): string {
  const m = matriceQr(texte);
  const cote = m.taille + 2 * ZONE_CALME;
  let chemin = '';
  for (let l = 0; l < m.taille; l++) {
    for (let c = 0; c < m.taille; c++) if (m.sombre(l, c)) chemin += `M${c + ZONE_CALME} ${l + ZONE_CALME}h1v1h-1z`;
  }
  const svg =
    `<svg xmlns="http://www.w3.org/2000/svg" width="${taille}" height="${taille}" viewBox="0 0 ${cote} ${cote}" shape-rendering="crispEdges">` +
    `<rect width="${cote}" height="${cote}" fill="#FFFFFF"/><path d="${chemin}" fill="#111318"/></svg>`;
  return `data:image/svg+xml;charset=utf-8,${encodeURIComponent(svg)}`;
}
