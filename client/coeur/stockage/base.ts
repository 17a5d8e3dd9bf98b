import Dexie, { liveQuery, type Table } from 'dexie';
import { APP } from '../socle/constantes';
import { catalogue } from '../catalogue/modules';
import type { DefinitionModule } from '../catalogue/types';
import type { EnregistrementLibre, EntreeCleValeur, EntreeJournal, FicheModule } from './types';
import { intergicielObservation } from './observation';

// Seul module qui importe Dexie : la base du navigateur, son schéma et son ouverture.

/** "kaloma_" + identifiant où tout caractère hors lettre ou chiffre ASCII devient "_". */
export function nomBase(identifiantPaquet: string): string {
  return `kaloma_${identifiantPaquet.replace(/[^A-Za-z0-9]/g, '_')}`;
}

export const NOM_BASE = nomBase(APP.identifiantPaquet);

/** Schéma d'une table de module : id, cree_le, est_exemple, est_formation puis les quatre premières colonnes. */
export function schemaTableModule(module: DefinitionModule): string {
  const cles: string[] = [];
  for (const cle of ['id', 'cree_le', 'est_exemple', 'est_formation', ...module.colonnes.slice(0, 4)]) {
    if (cle && !cles.includes(cle)) cles.push(cle);
  }
  return cles.join(', ');
}

export const SCHEMA_V1: Readonly<Record<string, string>> = {
  comptes: 'id, identifiant, role, actif',
  parametres: 'cle',
  journal: 'id, horodatage, action, cible',
  meta: 'cle',
  formation: 'id, apprenant_id, module_id, etat',
  ...Object.fromEntries(catalogue.map((m) => [m.table, schemaTableModule(m)])),
};

export class BaseKaloma extends Dexie {
  comptes!: Table<EnregistrementLibre, string>;
  parametres!: Table<EntreeCleValeur, string>;
  journal!: Table<EntreeJournal, string>;
  meta!: Table<EntreeCleValeur, string>;
  formation!: Table<EnregistrementLibre, string>;

  constructor(nom: string = NOM_BASE) {
    super(nom);
    this.version(1).stores(SCHEMA_V1);
    this.use(intergicielObservation);
  }

  /** Table des fiches d'un module ; une table inconnue est refusée par Dexie. */
  fiches(table: string): Table<FicheModule, string> {
    return this.table<FicheModule, string>(table);
  }
}

/** La base de l'application, ouverte une fois au démarrage puis gardée ouverte. */
export const db = new BaseKaloma();

export async function ouvrirBase(): Promise<BaseKaloma> {
  if (!db.isOpen()) await db.open();
  return db;
}

/**
 * Donne le résultat de la requête, puis de nouveau après chaque écriture (de cette page ou d'une autre du poste)
 * qui touche ce qu'elle a lu. Rend la fonction qui arrête l'observation.
 */
export function observerRequete<T>(requete: () => Promise<T>, rappel: (valeur: T) => void): () => void {
  const abonnement = liveQuery(requete).subscribe({ next: rappel, error: () => undefined });
  return () => abonnement.unsubscribe();
}
