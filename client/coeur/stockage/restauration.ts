import { tablesModules } from '../catalogue/modules';
import { db } from './base';
import { PARAMETRE_STRUCTURE } from './clesStockage';
import { ecrireEnSerie } from './ecriture';
import type { FicheModule } from './types';

export interface ResultatRestauration {
  tablesRestaurees: number;
  lignesRestaurees: number;
  /** L'identité de l'organisme contenue dans la sauvegarde, s'il y en a une. */
  structure?: Record<string, unknown>;
}

const estObjet = (v: unknown): v is Record<string, unknown> => !!v && typeof v === 'object' && !Array.isArray(v);

/**
 * Remplace les tables de module présentes dans la sauvegarde (lignes écrites telles quelles) et l'identité
 * de l'organisme. Tout est écrit dans une seule transaction : une sauvegarde qui échoue ne laisse rien à moitié.
 */
export async function restaurerTables(sauvegarde: unknown, utilisateur: string): Promise<ResultatRestauration> {
  if (!estObjet(sauvegarde)) throw new Error('Sauvegarde illisible : contenu attendu sous forme d’objet.');
  const tables = tablesModules.filter((t) => Array.isArray(sauvegarde[t]));
  const lignesParTable = new Map<string, FicheModule[]>();
  for (const table of tables) {
    const lignes = sauvegarde[table] as unknown[];
    if (!lignes.every((l) => estObjet(l) && typeof l.id === 'string' && l.id !== '')) {
      throw new Error(`Sauvegarde illisible : une ligne de ${table} n'a pas d'identifiant.`);
    }
    lignesParTable.set(table, lignes as FicheModule[]);
  }
  const structure = estObjet(sauvegarde.structure) ? sauvegarde.structure : undefined;
  const lignesRestaurees = [...lignesParTable.values()].reduce((n, l) => n + l.length, 0);

  return ecrireEnSerie<ResultatRestauration>({
    tables: [...tables, 'parametres'],
    utilisateur,
    preparer: async () => ({
      journal: {
        action: 'RESTAURATION_SAUVEGARDE',
        cible: 'base_locale',
        details: `tables=${tables.length};lignes=${lignesRestaurees}`,
      },
      ecrire: async () => {
        for (const [table, lignes] of lignesParTable) {
          await db.fiches(table).clear();
          await db.fiches(table).bulkPut(lignes);
        }
        if (structure) await db.parametres.put({ cle: PARAMETRE_STRUCTURE, valeur: structure });
        return { tablesRestaurees: tables.length, lignesRestaurees, ...(structure ? { structure } : {}) };
      },
    }),
  });
}
