// Hachage des secrets (PBKDF2-HMAC-SHA-256) et sels aléatoires : cryptographie native du navigateur, sinon calcul logiciel.
export const ITERATIONS_PBKDF2 = 600000;

export function octetsEnHex(octets: Uint8Array): string {
  let hex = '';
  for (const o of octets) hex += o.toString(16).padStart(2, '0');
  return hex;
}

export function hexEnOctets(hex: string): Uint8Array<ArrayBuffer> {
  const octets = new Uint8Array(Math.floor(hex.length / 2));
  for (let i = 0; i < octets.length; i++) octets[i] = parseInt(hex.slice(2 * i, 2 * i + 2), 16);
  return octets;
}

/** 256 bits de PBKDF2 sur le secret tel que saisi (UTF-8), avec le sel décodé de son hexadécimal. */
export async function hacherSecret(secret: string, selHex: string, iterations = ITERATIONS_PBKDF2): Promise<string> {
  if (!globalThis.crypto?.subtle) {
    // Hors contexte sécurisé (http:// sur le réseau local) : calcul logiciel dans un fil à part.
    const { pbkdf2HorsFil } = await import('./pbkdf2HorsFil');
    return octetsEnHex(await pbkdf2HorsFil(new TextEncoder().encode(secret), hexEnOctets(selHex), iterations));
  }
  const cle = await crypto.subtle.importKey('raw', new TextEncoder().encode(secret), 'PBKDF2', false, ['deriveBits']);
  const bits = await crypto.subtle.deriveBits({ name: 'PBKDF2', hash: 'SHA-256', salt: hexEnOctets(selHex), iterations }, cle, 256);
  return octetsEnHex(new Uint8Array(bits));
}

/** Plusieurs dérivations indépendantes lancées ensemble (en parallèle dans des fils quand elles sont logicielles). */
export function hacherSecrets(demandes: readonly { secret: string; selHex: string }[], iterations = ITERATIONS_PBKDF2): Promise<string[]> {
  return Promise.all(demandes.map((d) => hacherSecret(d.secret, d.selHex, iterations)));
}

/** getRandomValues existe aussi hors contexte sécurisé (contrairement à crypto.subtle et crypto.randomUUID). */
export function genererSelHex(octets = 16): string {
  return octetsEnHex(crypto.getRandomValues(new Uint8Array(octets)));
}
