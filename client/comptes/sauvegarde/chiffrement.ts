// Chiffrement de la sauvegarde : PBKDF2-HMAC-SHA-256 puis AES-256-GCM (nonce de 12 octets, étiquette de 128 bits).
// WebCrypto direct : la sauvegarde ne tourne que sur le poste du propriétaire (contexte sûr), jamais chez un collaborateur.
import { ITERATIONS_PAR_DEFAUT, type Enveloppe, type EnveloppeLue } from './enveloppe';

export const LONGUEUR_MIN_PHRASE = 6;
export const MESSAGE_PHRASE_COURTE_CHIFFREMENT = 'La phrase de sauvegarde doit contenir au moins 6 caractères.';

/** Longueur en caractères tels que tapés (un emoji compte pour un). */
export function longueurPhrase(phrase: string): number {
  return Array.from(phrase).length;
}

function octetsAleatoires(n: number): Uint8Array<ArrayBuffer> {
  return crypto.getRandomValues(new Uint8Array(n));
}

/** Clé AES-256 dérivée des octets UTF-8 de la phrase exactement comme tapée (rien n'est rogné). */
export async function deriverCle(phrase: string, sel: Uint8Array, iterations: number): Promise<CryptoKey> {
  const base = await crypto.subtle.importKey('raw', new TextEncoder().encode(phrase), 'PBKDF2', false, ['deriveKey']);
  return crypto.subtle.deriveKey(
    { name: 'PBKDF2', hash: 'SHA-256', salt: new Uint8Array(sel), iterations },
    base,
    { name: 'AES-GCM', length: 256 },
    false,
    ['encrypt', 'decrypt'],
  );
}

export interface Chiffre {
  enveloppe: Enveloppe;
  /** Gardée pour relire le fichier produit avec la même clé. */
  cle: CryptoKey;
}

export interface EtapesChiffrement {
  avantDerivation?(): void;
  apresDerivation?(): void;
}

export async function chiffrer(
  clair: Uint8Array,
  phrase: string,
  iterations = ITERATIONS_PAR_DEFAUT,
  etapes: EtapesChiffrement = {},
): Promise<Chiffre> {
  if (longueurPhrase(phrase) < LONGUEUR_MIN_PHRASE) throw new Error(MESSAGE_PHRASE_COURTE_CHIFFREMENT);
  const sel = octetsAleatoires(16);
  const iv = octetsAleatoires(12);
  etapes.avantDerivation?.();
  const cle = await deriverCle(phrase, sel, iterations);
  etapes.apresDerivation?.();
  const { donnees } = await chiffrerAvecCle(clair, cle, iv);
  return { enveloppe: { version: 1, algorithme: 'AES-256-GCM', kdf: 'PBKDF2-SHA-256', iterations, sel, iv, donnees }, cle };
}

/** Sel neuf pour une dérivation. */
export const nouveauSel = () => octetsAleatoires(16);

/** AES-GCM avec une clé déjà dérivée ; un nonce neuf à chaque appel sauf s'il est fourni. */
export async function chiffrerAvecCle(clair: Uint8Array, cle: CryptoKey, iv: Uint8Array = octetsAleatoires(12)): Promise<{ iv: Uint8Array; donnees: Uint8Array }> {
  const sortie = await crypto.subtle.encrypt({ name: 'AES-GCM', iv: new Uint8Array(iv), tagLength: 128 }, cle, new Uint8Array(clair));
  return { iv, donnees: new Uint8Array(sortie) };
}

/** Texte clair ; lève une erreur si la clé est fausse ou les données altérées (étiquette refusée). */
export async function dechiffrerAvecCle(e: Pick<EnveloppeLue, 'iv' | 'donnees'>, cle: CryptoKey): Promise<Uint8Array> {
  const clair = await crypto.subtle.decrypt({ name: 'AES-GCM', iv: new Uint8Array(e.iv), tagLength: 128 }, cle, new Uint8Array(e.donnees));
  return new Uint8Array(clair);
}

export async function dechiffrer(e: EnveloppeLue, phrase: string, etapes: EtapesChiffrement = {}): Promise<Uint8Array> {
  etapes.avantDerivation?.();
  const cle = await deriverCle(phrase, e.sel, e.iterations);
  etapes.apresDerivation?.();
  return dechiffrerAvecCle(e, cle);
}
