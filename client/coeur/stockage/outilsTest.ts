import { db } from './base';
import type { EntreeJournal } from './types';

// Outils partagés des tests du stockage (base neuve, lecture du journal dans l'ordre).

export async function baseNeuve(): Promise<void> {
  db.close();
  await db.delete();
  await db.open();
}

export function journalOrdonne(): Promise<EntreeJournal[]> {
  return db.journal.orderBy('horodatage').toArray();
}

/** Fait échouer l'ajout suivant au journal, au moment où données et marqueurs sont déjà écrits dans la transaction. */
export function pannerLeJournal(): () => void {
  const panne = () => {
    throw new Error('panne simulée du journal');
  };
  db.journal.hook('creating', panne);
  return () => db.journal.hook('creating').unsubscribe(panne);
}
