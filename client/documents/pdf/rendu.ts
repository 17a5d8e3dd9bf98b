import { definitionPdfTableau } from './definitionTableau';
import { rendrePdfBase64 } from './moteur';
import { documentAvecVisuelsSurs } from './visuelsSurs';
import type { DemandeRendu, ReponseRendu } from './travailleurRendu';
import type { DocumentA4 } from './types';

// Un document A4 est rendu par le travailleur de fond quand la plateforme le permet,
// sinon (ou s'il échoue) dans la page elle-même : le résultat est le même.

interface EnAttente {
  ok: (base64: string) => void;
  ko: (e: Error) => void;
}

let travailleur: Worker | null = null;
let travailleurHorsService = false;
let prochainId = 1;
const attentes = new Map<number, EnAttente>();

function abandonnerTravailleur(raison: string): void {
  travailleurHorsService = true;
  travailleur?.terminate();
  travailleur = null;
  for (const a of attentes.values()) a.ko(new Error(raison));
  attentes.clear();
}

function obtenirTravailleur(): Worker | null {
  if (travailleurHorsService || typeof Worker === 'undefined') return null;
  if (travailleur) return travailleur;
  try {
    const t = new Worker(new URL('./travailleurRendu.ts', import.meta.url));
    t.onmessage = (e: MessageEvent<ReponseRendu>) => {
      const a = attentes.get(e.data.id);
      if (!a) return;
      attentes.delete(e.data.id);
      if (e.data.ok) a.ok(e.data.base64);
      else a.ko(new Error(e.data.erreur));
    };
    t.onerror = (e) => {
      e.preventDefault();
      abandonnerTravailleur(e.message || 'travailleur PDF indisponible');
    };
    t.onmessageerror = () => abandonnerTravailleur('message illisible du travailleur PDF');
    travailleur = t;
    return t;
  } catch {
    travailleurHorsService = true;
    return null;
  }
}

function rendreParTravailleur(t: Worker, document: DocumentA4): Promise<string> {
  return new Promise<string>((ok, ko) => {
    const id = prochainId++;
    attentes.set(id, { ok, ko });
    const demande: DemandeRendu = { id, document };
    try {
      t.postMessage(demande);
    } catch (e) {
      attentes.delete(id);
      ko(e instanceof Error ? e : new Error(String(e)));
    }
  });
}

/** PDF (Base64) d'un document A4 ; un visuel que le moteur ne sait pas intégrer est laissé de côté. */
export async function rendreDocumentA4Base64(document: DocumentA4): Promise<string> {
  const sur = await documentAvecVisuelsSurs(document);
  try {
    return await rendreUneFois(sur);
  } catch (erreur) {
    // Dernier recours : une image refusée malgré les contrôles ne doit pas coûter tout le document.
    const s = sur.structure;
    if (!s.afficherLogo && !s.apposerSignature && !s.apposerCachet) throw erreur;
    return rendreUneFois({ ...sur, structure: { ...s, afficherLogo: false, apposerSignature: false, apposerCachet: false } });
  }
}

async function rendreUneFois(document: DocumentA4): Promise<string> {
  const t = obtenirTravailleur();
  if (t) {
    try {
      return await rendreParTravailleur(t, document);
    } catch {
      // Échec en tâche de fond (plateforme, chargement) : la page fait le travail elle-même.
    }
  }
  return rendrePdfBase64(definitionPdfTableau(document));
}
