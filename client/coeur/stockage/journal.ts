import { db } from './base';
import { verifierEntrees, type ActionJournal, type ResultatVerificationJournal } from './chaine';
import { ecrireEnSerie } from './ecriture';
import type { CodeAction, EntreeJournal } from './types';

/** Ajoute une entrée chaînée à la suite de la dernière. */
export async function ajouterJournal(utilisateur: string, action: CodeAction, cible: string, details: string): Promise<EntreeJournal> {
  const journal: ActionJournal = { action, cible, details };
  const entree = await ecrireEnSerie({ tables: [], utilisateur, preparer: async () => ({ journal, ecrire: async (e) => e }) });
  if (!entree) throw new Error('Entrée du journal non écrite');
  return entree;
}

/** Ordre de l'index `horodatage` : horodatage, puis `id` à égalité (comparaison par unités de code, comme IndexedDB). */
export function comparerEntrees(a: EntreeJournal, b: EntreeJournal): number {
  if (a.horodatage !== b.horodatage) return a.horodatage < b.horodatage ? -1 : 1;
  if (a.id !== b.id) return a.id < b.id ? -1 : 1;
  return 0;
}

export async function verifierJournal(): Promise<ResultatVerificationJournal> {
  // Lecture de toute la table puis tri en mémoire : même ordre que l'index, lecture plus rapide qu'un parcours d'index.
  const entrees = await db.journal.toArray();
  return verifierEntrees(entrees.sort(comparerEntrees));
}
