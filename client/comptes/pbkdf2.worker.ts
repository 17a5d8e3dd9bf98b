// Fil de calcul : une dérivation PBKDF2 logicielle, pour que la page reste fluide pendant la connexion.
import { pbkdf2Sha256 } from './pbkdf2Logiciel';

interface Demande {
  secret: Uint8Array;
  sel: Uint8Array;
  iterations: number;
}

self.onmessage = (e: MessageEvent<Demande>) => {
  const { secret, sel, iterations } = e.data;
  try {
    const octets = pbkdf2Sha256(secret, sel, iterations);
    self.postMessage({ ok: true, octets }, { transfer: [octets.buffer] });
  } catch (err) {
    self.postMessage({ ok: false, erreur: String(err) });
  }
};
