import { db } from './base';
import { tablesModules } from '../catalogue/modules';
import { annoncerTablesRelues } from './observation';
import type { EntreeJournal } from './types';

// Outils partagés des tests du stockage (base neuve, lecture du journal dans l'ordre).

export async function baseNeuve(): Promise<void> {
  db.close();
  await db.delete();
  await db.open();
  // Les listes tenues par la page (comptages, relances, modules) relisent la base neuve.
  annoncerTablesRelues(tablesModules);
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
