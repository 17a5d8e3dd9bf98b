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

const estObjetSimple = (v: object): boolean => {
  const proto = Object.getPrototypeOf(v) as unknown;
  return proto === Object.prototype || proto === null;
};

/**
 * Mêmes données, mêmes types, mêmes clés dans le même ordre (valeurs de JSON : textes, nombres, booléens, null,
 * listes, objets simples). Au moindre doute (date, octets, ordre des clés…) : différentes, donc réécrites.
 */
export function identiques(a: unknown, b: unknown): boolean {
  if (Object.is(a, b)) return true;
  if (typeof a !== 'object' || typeof b !== 'object' || a === null || b === null) return false;
  if (Array.isArray(a)) {
    if (!Array.isArray(b) || a.length !== b.length) return false;
    for (let i = 0; i < a.length; i++) if (!identiques(a[i], b[i])) return false;
    return true;
  }
  if (Array.isArray(b) || !estObjetSimple(a) || !estObjetSimple(b)) return false;
  const ca = Object.keys(a);
  const cb = Object.keys(b);
  if (ca.length !== cb.length) return false;
  for (let i = 0; i < ca.length; i++) {
    if (ca[i] !== cb[i] || !identiques((a as Record<string, unknown>)[ca[i]], (b as Record<string, unknown>)[cb[i]])) return false;
  }
  return true;
}

/**
 * Écrit une table pour qu'elle contienne exactement ces lignes. Seules les lignes absentes ou différentes sont écrites
 * et seules les lignes en trop sont effacées : restaurer sur une base proche de la sauvegarde (le même poste, la veille)
 * n'écrit presque rien, et IndexedDB passe l'essentiel de la restauration à écrire fiches et index.
 */
async function remplacerTable(table: string, lignes: FicheModule[]): Promise<void> {
  const fiches = db.fiches(table);
  // Une même id deux fois : la dernière l'emporte, comme pour une écriture ligne à ligne.
  const voulues = new Map<string, FicheModule>();
  for (const l of lignes) voulues.set(l.id, l);
  const existantes = await fiches.toArray();
  const aEcrire: FicheModule[] = [];
  const enTrop: string[] = [];
  let gardees = 0;
  const presentes = new Map<string, FicheModule>();
  for (const e of existantes) {
    presentes.set(e.id, e);
    if (!voulues.has(e.id)) enTrop.push(e.id);
  }
  for (const [id, l] of voulues) {
    if (identiques(presentes.get(id), l)) gardees++;
    else aEcrire.push(l);
  }
  if (gardees === 0) {
    // Rien à garder : vider d'un coup coûte moins que d'effacer ligne à ligne.
    await fiches.clear();
  } else if (enTrop.length > 0) {
    await fiches.bulkDelete(enTrop);
  }
  if (aEcrire.length > 0) await fiches.bulkPut(aEcrire);
}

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
        for (const [table, lignes] of lignesParTable) await remplacerTable(table, lignes);
        if (structure) await db.parametres.put({ cle: PARAMETRE_STRUCTURE, valeur: structure });
        return { tablesRestaurees: tables.length, lignesRestaurees, ...(structure ? { structure } : {}) };
      },
    }),
  });
}
