// Lecture d'un paquet : par un travailleur de fond quand la plateforme le permet, sinon dans la page.
import { decouperPaquet, type PaquetDecoupe } from './decoupage';
import type { ReponseDecoupage } from './travailleurPaquet';

function parTravailleur(fichier: Blob): Promise<PaquetDecoupe | null> | null {
  if (typeof Worker === 'undefined') return null;
  let travailleur: Worker;
  try {
    travailleur = new Worker(new URL('./travailleurPaquet.ts', import.meta.url));
  } catch {
    return null;
  }
  return new Promise((ok, ko) => {
    travailleur.onmessage = (e: MessageEvent<ReponseDecoupage>) => {
      travailleur.terminate();
      ok(e.data.paquet);
    };
    travailleur.onerror = (e) => {
      e.preventDefault();
      travailleur.terminate();
      ko(new Error(e.message || 'travailleur indisponible'));
    };
    travailleur.postMessage(fichier);
  });
}

/** null : paquet invalide. Un travailleur en panne laisse la page faire le travail elle-même. */
export async function lirePaquetDecoupe(fichier: Blob): Promise<PaquetDecoupe | null> {
  const travail = parTravailleur(fichier);
  if (travail) {
    try {
      return await travail;
    } catch {
      // Repli ci-dessous.
    }
  }
  return decouperPaquet(await fichier.text());
}
