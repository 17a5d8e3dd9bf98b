import { sha256Logiciel } from './sha256';

// Empreintes, identifiants et instants. WebCrypto quand la page est un contexte sûr ;
// sinon (page d'un collaborateur servie en HTTP sur le réseau local) un calcul logiciel équivalent.

const encodeur = new TextEncoder();

function enHex(octets: Uint8Array): string {
  let hex = '';
  for (const o of octets) hex += o.toString(16).padStart(2, '0');
  return hex;
}

/** SHA-256 du texte encodé en UTF-8, en hexadécimal minuscule (64 caractères). */
export async function sha256Hex(texte: string): Promise<string> {
  const donnees = encodeur.encode(texte);
  const subtle = globalThis.crypto?.subtle;
  if (subtle) return enHex(new Uint8Array(await subtle.digest('SHA-256', donnees)));
  return enHex(sha256Logiciel(donnees));
}

/** UUID version 4, minuscules, avec tirets. */
export function nouvelUuid(): string {
  const c = globalThis.crypto;
  if (typeof c.randomUUID === 'function') return c.randomUUID();
  const o = c.getRandomValues(new Uint8Array(16));
  o[6] = (o[6] & 0x0f) | 0x40;
  o[8] = (o[8] & 0x3f) | 0x80;
  const h = enHex(o);
  return `${h.slice(0, 8)}-${h.slice(8, 12)}-${h.slice(12, 16)}-${h.slice(16, 20)}-${h.slice(20)}`;
}

/** Instant ISO 8601 UTC avec millisecondes et « Z » (24 caractères). */
export function instantIso(ms: number = Date.now()): string {
  return new Date(ms).toISOString();
}
