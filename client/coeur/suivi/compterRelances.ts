import { tablesModules } from '../catalogue/modules';
import { numeroJourLocal } from './jours';
import type { TablesModules } from './liens';
import { calculerRelances } from './relances';

/** Nombre de relances du jour (tableau de bord) : sur les tables reçues en mode collaborateur, sinon sur la base locale. */
export async function compterRelancesDuJour(recues?: TablesModules, maintenant: Date = new Date()): Promise<number> {
  let tables = recues;
  if (!tables) {
    // La base est chargée à la demande : le premier script reste léger.
    const { db } = await import('../stockage');
    const lues = await Promise.all(tablesModules.map((t) => db.fiches(t).toArray()));
    tables = Object.fromEntries(tablesModules.map((t, i) => [t, lues[i]]));
  }
  return calculerRelances(tables, numeroJourLocal(maintenant)).lignes.length;
}
