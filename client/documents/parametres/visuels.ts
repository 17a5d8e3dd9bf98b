// Import des visuels (logo, signature, cachet) : lus, décodés par le navigateur, et rendus dans un
// format que le moteur PDF sait intégrer. Tout autre format accepté (WebP) est converti en PNG une fois, ici.
import { imageIntegrablePdf } from '../pdf/contenuCommun';

export type MembreVisuel = 'logoDataUrl' | 'signatureDataUrl' | 'cachetDataUrl';
export type MembreInterrupteur = 'afficherLogo' | 'apposerSignature' | 'apposerCachet';

export const TYPES_VISUELS = 'image/png,image/jpeg,image/webp';
/** Au-delà, l'image convertie est réduite : les documents l'impriment sur quelques centimètres. */
const COTE_MAX_CONVERSION = 1600;

function lireDataUrl(fichier: Blob): Promise<string> {
  return new Promise((ok, ko) => {
    const lecteur = new FileReader();
    lecteur.onload = () => (typeof lecteur.result === 'string' ? ok(lecteur.result) : ko(new Error('lecture impossible')));
    lecteur.onerror = () => ko(lecteur.error ?? new Error('lecture impossible'));
    lecteur.readAsDataURL(fichier);
  });
}

async function decoder(url: string): Promise<HTMLImageElement> {
  const image = new Image();
  image.src = url;
  await image.decode();
  if (!image.naturalWidth || !image.naturalHeight) throw new Error('image vide');
  return image;
}

function versPng(image: HTMLImageElement): string {
  const echelle = Math.min(1, COTE_MAX_CONVERSION / Math.max(image.naturalWidth, image.naturalHeight));
  const toile = document.createElement('canvas');
  toile.width = Math.max(1, Math.round(image.naturalWidth * echelle));
  toile.height = Math.max(1, Math.round(image.naturalHeight * echelle));
  const contexte = toile.getContext('2d');
  if (!contexte) throw new Error('dessin impossible');
  contexte.drawImage(image, 0, 0, toile.width, toile.height);
  const url = toile.toDataURL('image/png');
  if (!imageIntegrablePdf(url)) throw new Error('conversion impossible');
  return url;
}

/** Data URL PNG ou JPEG du fichier choisi ; lève une erreur si ce n'est pas une image lisible. */
export async function lireVisuel(fichier: Blob): Promise<string> {
  const url = await lireDataUrl(fichier);
  if (!/^data:image\/(png|jpeg|webp)[;,]/i.test(url)) throw new Error('type refusé');
  const image = await decoder(url);
  return imageIntegrablePdf(url) ?? versPng(image);
}
