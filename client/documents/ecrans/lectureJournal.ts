// Lecture du journal pour l'écran d'audit : les 80 entrées les plus récentes, et leur mise en forme.
import { db } from '../../coeur/stockage/base';
import type { EntreeJournal } from '../../coeur/stockage/types';

export const NOMBRE_ENTREES_AFFICHEES = 80;

export async function lireEntreesRecentes(): Promise<EntreeJournal[]> {
  return db.journal.orderBy('horodatage').reverse().limit(NOMBRE_ENTREES_AFFICHEES).toArray();
}

/** « AAAA-MM-JJ HH:MM:SS » depuis l'instant ISO stocké. */
export function horodatageAffiche(iso: string): string {
  return String(iso).replace('T', ' ').slice(0, 19);
}

export function empreinteCourte(hash: string): string {
  return String(hash).slice(0, 12);
}

export function messageVerification(r: { intact: boolean; total: number; anomalieIndex?: number }): string {
  return r.intact ? `Chaîne SHA-256 intacte (${r.total} entrées).` : `Anomalie détectée à l'index ${r.anomalieIndex ?? 0}.`;
}
