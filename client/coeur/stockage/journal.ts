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

export async function verifierJournal(): Promise<ResultatVerificationJournal> {
  return verifierEntrees(await db.journal.orderBy('horodatage').toArray());
}
