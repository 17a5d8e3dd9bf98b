import type { DBCore, DBCoreMutateRequest, DBCoreTable, Middleware } from 'dexie';
import { estTableModule } from '../catalogue/modules';
import type { FicheModule } from './types';

// Chaque écriture validée dans une table de fiches, quelle qu'en soit l'origine (formulaire, import, suppression,
// partage, paquet, restauration, exemples), est annoncée aux écrans qui tiennent une copie de la table.

/** Fiches écrites et ids supprimés d'une table ; `toutes` : la table a été vidée ou touchée en bloc, à relire. */
export interface ChangementFiches {
  table: string;
  ecrites: FicheModule[];
  supprimees: string[];
  toutes: boolean;
}

type Observateur = (c: ChangementFiches) => void;
const observateurs = new Set<Observateur>();

/** Appelle `rappel` après chaque transaction validée qui a touché des fiches ; rend la fonction qui arrête. */
export function observerFiches(rappel: Observateur): () => void {
  observateurs.add(rappel);
  return () => observateurs.delete(rappel);
}

/** La base entière a été remplacée (base effacée puis rouverte) : chaque table est à relire. */
export function annoncerTablesRelues(tables: readonly string[]): void {
  for (const table of tables) for (const o of [...observateurs]) o({ table, ecrites: [], supprimees: [], toutes: true });
}

const enAttente = new WeakMap<object, Map<string, ChangementFiches>>();

function noter(trans: object, table: string, req: DBCoreMutateRequest): void {
  let parTable = enAttente.get(trans);
  if (!parTable) {
    parTable = new Map();
    enAttente.set(trans, parTable);
    const annoncer = () => {
      const changements = enAttente.get(trans);
      enAttente.delete(trans);
      for (const c of changements?.values() ?? []) for (const o of [...observateurs]) o(c);
    };
    const t = trans as Partial<IDBTransaction>;
    if (typeof t.addEventListener === 'function') {
      t.addEventListener('complete', annoncer);
      t.addEventListener('abort', () => enAttente.delete(trans));
    } else queueMicrotask(annoncer);
  }
  let c = parTable.get(table);
  if (!c) {
    c = { table, ecrites: [], supprimees: [], toutes: false };
    parTable.set(table, c);
  }
  if ((req.type === 'put' || req.type === 'add') && !('criteria' in req && req.criteria)) {
    for (const v of req.values) c.ecrites.push(v as FicheModule);
  } else if (req.type === 'delete' && !req.criteria) {
    for (const k of req.keys) c.supprimees.push(String(k));
  } else {
    c.toutes = true;
  }
}

/** Intergiciel de la base : relève les écritures des tables de fiches, annoncées à la validation. */
export const intergicielObservation: Middleware<DBCore> = {
  stack: 'dbcore',
  name: 'observationFiches',
  create: (down) => ({
    ...down,
    table: (nom: string): DBCoreTable => {
      const table = down.table(nom);
      if (!estTableModule(nom)) return table;
      return {
        ...table,
        mutate: async (req) => {
          const r = await table.mutate(req);
          noter(req.trans as object, nom, req);
          return r;
        },
      };
    },
  }),
};
