// Travailleur de fond : lit le fichier, l'analyse et le contrôle hors de la page.
import { decouperPaquet, type PaquetDecoupe } from './decoupage';

export interface ReponseDecoupage {
  paquet: PaquetDecoupe | null;
}

const portee = self as unknown as { onmessage: ((e: MessageEvent<Blob>) => void) | null; postMessage(m: ReponseDecoupage): void };

portee.onmessage = async (e) => {
  let paquet: PaquetDecoupe | null = null;
  try {
    paquet = decouperPaquet(await e.data.text());
  } catch {
    paquet = null;
  }
  portee.postMessage({ paquet });
};
