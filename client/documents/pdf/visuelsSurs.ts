import { imageIntegrablePdf, imagesSignature, logoApplicable } from './contenuCommun';
import type { DocumentA4 } from './types';

// Avant le rendu, chaque visuel PNG est décompressé pour de bon : des données compressées abîmées font
// échouer le moteur hors de toute promesse, et le document ne sortirait jamais.

const verdicts = new Map<string, boolean>();
const VERDICTS_MAX = 12;

async function donneesPngLisibles(url: string): Promise<boolean> {
  // Sans décompresseur sur la plateforme, on s'en remet au contrôle de structure et au rendu de secours.
  if (typeof DecompressionStream === 'undefined') return true;
  try {
    const octets = Uint8Array.from(atob(url.slice(url.indexOf(',') + 1)), (c) => c.charCodeAt(0));
    const vue = new DataView(octets.buffer);
    const idat: Uint8Array[] = [];
    for (let pos = 8; pos + 12 <= octets.length; ) {
      const longueur = vue.getUint32(pos);
      const type = String.fromCharCode(...octets.subarray(pos + 4, pos + 8));
      if (type === 'IDAT') idat.push(octets.subarray(pos + 8, pos + 8 + longueur));
      if (type === 'IEND') break;
      pos += 12 + longueur;
    }
    const flux = new Blob(idat as BlobPart[]).stream().pipeThrough(new DecompressionStream('deflate'));
    await new Response(flux).arrayBuffer();
    return true;
  } catch {
    return false;
  }
}

async function integrable(url: string | undefined): Promise<boolean> {
  const sure = imageIntegrablePdf(url);
  if (!sure) return false;
  if (!/^data:image\/png/i.test(sure)) return true;
  const connu = verdicts.get(sure);
  if (connu !== undefined) return connu;
  const verdict = await donneesPngLisibles(sure);
  if (verdicts.size >= VERDICTS_MAX) verdicts.clear();
  verdicts.set(sure, verdict);
  return verdict;
}

/** Le document sans les visuels que le moteur ne saurait pas intégrer (leur interrupteur est coupé). */
export async function documentAvecVisuelsSurs(doc: DocumentA4): Promise<DocumentA4> {
  const s = doc.structure;
  const { signature, cachet } = imagesSignature(s);
  const logo = logoApplicable(s);
  const [okLogo, okSignature, okCachet] = await Promise.all([
    logo ? integrable(logo) : true,
    signature ? integrable(signature) : true,
    cachet ? integrable(cachet) : true,
  ]);
  if (okLogo && okSignature && okCachet) return doc;
  return {
    ...doc,
    structure: { ...s, afficherLogo: s.afficherLogo && okLogo, apposerSignature: s.apposerSignature && okSignature, apposerCachet: s.apposerCachet && okCachet },
  };
}
