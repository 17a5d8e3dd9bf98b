import { tablesModules } from '../catalogue/modules';
import { numeroJourLocal } from './jours';
import type { TablesModules } from './liens';
import { calculerRelances } from './relances';
import { fichesTenues } from '../espace/donnees/listesTenues';

/** Nombre de relances du jour (tableau de bord) : sur les tables reçues en mode collaborateur, sinon sur la base locale. */
export async function compterRelancesDuJour(recues?: TablesModules, maintenant: Date = new Date()): Promise<number> {
  let tables = recues;
  if (!tables) {
    // Les fiches gardées par les listes tenues (lues une fois pour la page, suivies à chaque écriture).
    const lues = await Promise.all(tablesModules.map((t) => fichesTenues(t)));
    tables = Object.fromEntries(tablesModules.map((t, i) => [t, lues[i]]));
  }
  return calculerRelances(tables, numeroJourLocal(maintenant)).lignes.length;
}
