import { definitionPdfTableau } from './definitionTableau';
import { rendrePdfBase64 } from './moteur';
import type { DocumentA4 } from './types';

// Rendu des documents en tâche de fond : la page reste réactive pendant les longues listes.

export interface DemandeRendu {
  id: number;
  document: DocumentA4;
}

export type ReponseRendu = { id: number; ok: true; base64: string } | { id: number; ok: false; erreur: string };

const portee = self as unknown as {
  onmessage: ((e: MessageEvent<DemandeRendu>) => void) | null;
  postMessage(m: ReponseRendu): void;
};

portee.onmessage = async (e) => {
  const { id, document } = e.data;
  try {
    portee.postMessage({ id, ok: true, base64: await rendrePdfBase64(definitionPdfTableau(document)) });
  } catch (erreur) {
    portee.postMessage({ id, ok: false, erreur: erreur instanceof Error ? erreur.message : String(erreur) });
  }
};
