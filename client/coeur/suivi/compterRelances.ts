import { tablesModules } from '../catalogue/modules';
import { numeroJourLocal } from './jours';
import { calculerRelances } from './relances';

/** Nombre de relances du jour sur la base locale (tableau de bord) ; la base est chargée à la demande. */
export async function compterRelancesDuJour(maintenant: Date = new Date()): Promise<number> {
  const { db } = await import('../stockage');
  const lues = await Promise.all(tablesModules.map((t) => db.fiches(t).toArray()));
  const tables = Object.fromEntries(tablesModules.map((t, i) => [t, lues[i]]));
  return calculerRelances(tables, numeroJourLocal(maintenant)).lignes.length;
}
