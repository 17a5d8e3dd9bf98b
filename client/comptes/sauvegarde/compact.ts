// Fichier compact (version 2) : texte JSON du contenu compressé en gzip avant chiffrement, octets en Base64
// standard dans une enveloppe d'une ligne. Tout outil indépendant peut le déchiffrer avec la phrase.
import { EnveloppeInvalide, iterationsValides, type EnveloppeLue } from './enveloppe';

export interface EnveloppeV2 {
  iterations: number;
  sel: Uint8Array;
  iv: Uint8Array;
  /** Texte chiffré suivi de l'étiquette d'authentification de 16 octets. */
  donnees: Uint8Array;
}

/** Octets par appel à String.fromCharCode : assez petit pour la pile, multiple de 3 pour ne pas couper un groupe. */
const TRANCHE_ENCODAGE = 3 * 8192;

export function versBase64(octets: Uint8Array): string {
  const morceaux: string[] = [];
  for (let debut = 0; debut < octets.length; debut += TRANCHE_ENCODAGE) {
    const tranche = octets.subarray(debut, debut + TRANCHE_ENCODAGE);
    morceaux.push(btoa(String.fromCharCode.apply(null, tranche as unknown as number[])));
  }
  return morceaux.join('');
}

/** Base64 standard strict (blancs tolérés) ; toute autre forme est un fichier invalide. */
export function depuisBase64(texte: string): Uint8Array {
  const propre = texte.replace(/[\t\n\f\r ]/g, '');
  if (!/^[A-Za-z0-9+/]*={0,2}$/.test(propre) || propre.length % 4 !== 0) throw new EnveloppeInvalide('Base64 illisible.');
  const binaire = atob(propre);
  const octets = new Uint8Array(binaire.length);
  for (let i = 0; i < binaire.length; i++) octets[i] = binaire.charCodeAt(i);
  return octets;
}

async function transformer(octets: Uint8Array, flux: CompressionStream | DecompressionStream): Promise<Uint8Array> {
  const sortie = new Blob([octets as BlobPart]).stream().pipeThrough(flux);
  return new Uint8Array(await new Response(sortie).arrayBuffer());
}

export const compresserGzip = (octets: Uint8Array) => transformer(octets, new CompressionStream('gzip'));
export const decompresserGzip = (octets: Uint8Array) => transformer(octets, new DecompressionStream('gzip'));

/** Le texte du fichier, membres dans l'ordre fixé. */
export function texteEnveloppeV2(e: EnveloppeV2): string {
  return (
    `{"version": 2, "algorithme": "AES-256-GCM", "kdf": "PBKDF2-SHA-256", "iterations": ${e.iterations}, ` +
    `"compression": "gzip", "sel_b64": "${versBase64(e.sel)}", "iv_b64": "${versBase64(e.iv)}", "donnees_b64": "${versBase64(e.donnees)}"}`
  );
}

/** Membres d'une enveloppe compacte, reconnue à son membre `donnees_b64`. */
export function estEnveloppeV2(membres: Record<string, unknown>): boolean {
  return 'donnees_b64' in membres;
}

export function lireMembresV2(m: Record<string, unknown>): EnveloppeLue {
  const b64 = (cle: string) => {
    const v = m[cle];
    if (typeof v !== 'string') throw new EnveloppeInvalide(`Membre ${cle} illisible.`);
    return depuisBase64(v);
  };
  // Seul gzip est connu : une autre compression ne se lirait pas, mieux vaut refuser le fichier.
  if (m.compression !== undefined && m.compression !== 'gzip') throw new EnveloppeInvalide('Compression inconnue.');
  const sel = b64('sel_b64');
  const iv = b64('iv_b64');
  if (sel.length !== 16 || iv.length !== 12) throw new EnveloppeInvalide('Sel ou nonce de mauvaise taille.');
  return { iterations: iterationsValides(m.iterations), sel, iv, donnees: b64('donnees_b64'), ...(m.compression === 'gzip' ? { compression: 'gzip' as const } : {}) };
}
