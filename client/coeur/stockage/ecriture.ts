import { db } from './base';
import { construireEntree, type ActionJournal } from './chaine';
import { creerSequentiel } from './sequentiel';
import type { EntreeJournal } from './types';

// Toute écriture qui touche au journal passe par une seule file, puis par une seule transaction
// (données, marqueurs et entrée du journal ensemble, ou rien).

const fileEcritures = creerSequentiel();

/** L'état lu avant la transaction a changé entre-temps : on recommence la préparation. */
export class EtatModifie extends Error {
  constructor() {
    super('Données modifiées pendant l’écriture');
  }
}

const ESSAIS_MAX = 3;

export type Preparation<T> =
  | { fini: T }
  | {
      journal: ActionJournal | null;
      /** Exécuté dans la transaction ; relit ce qui a servi à préparer et lève EtatModifie s'il a changé. */
      ecrire: (entree: EntreeJournal | null) => Promise<T>;
    };

export interface OperationEcriture<T> {
  /** Tables écrites, en plus du journal. */
  tables: readonly string[];
  utilisateur: string;
  /** Lectures hors transaction : l'empreinte SHA-256 (asynchrone) ne peut pas se calculer dans une transaction ouverte. */
  preparer: () => Promise<Preparation<T>>;
}

export function dernierEntree(): Promise<EntreeJournal | undefined> {
  return db.journal.orderBy('horodatage').last();
}

export function ecrireEnSerie<T>(operation: OperationEcriture<T>): Promise<T> {
  return fileEcritures(async () => {
    for (let essai = 1; ; essai++) {
      const preparation = await operation.preparer();
      if ('fini' in preparation) return preparation.fini;
      const precedente = preparation.journal ? await dernierEntree() : undefined;
      const entree = preparation.journal ? await construireEntree(precedente, operation.utilisateur, preparation.journal) : null;
      try {
        return await db.transaction('rw', [...operation.tables, 'journal'], async () => {
          if (entree) {
            const tete = await dernierEntree();
            if (tete?.id !== precedente?.id) throw new EtatModifie();
          }
          const resultat = await preparation.ecrire(entree);
          if (entree) await db.journal.add(entree);
          return resultat;
        });
      } catch (erreur) {
        if (erreur instanceof EtatModifie && essai < ESSAIS_MAX) continue;
        throw erreur;
      }
    }
  });
}

/** Préparation d'un lot : plusieurs entrées de journal chaînées, écrites dans la même transaction que les données. */
export interface PreparationLot<T> {
  journaux: readonly ActionJournal[];
  ecrire: () => Promise<T>;
}

export interface OperationLot<T> {
  tables: readonly string[];
  utilisateur: string;
  preparer: () => Promise<PreparationLot<T>>;
}

/** Comme ecrireEnSerie, pour un lot : toutes les entrées du lot sont chaînées d'avance puis ajoutées ensemble, ou aucune. */
export function ecrireLotEnSerie<T>(operation: OperationLot<T>): Promise<T> {
  return fileEcritures(async () => {
    for (let essai = 1; ; essai++) {
      const preparation = await operation.preparer();
      const precedente = preparation.journaux.length ? await dernierEntree() : undefined;
      const entrees: EntreeJournal[] = [];
      for (const action of preparation.journaux) {
        entrees.push(await construireEntree(entrees[entrees.length - 1] ?? precedente, operation.utilisateur, action));
      }
      try {
        return await db.transaction('rw', [...operation.tables, 'journal'], async () => {
          if (entrees.length) {
            const tete = await dernierEntree();
            if (tete?.id !== precedente?.id) throw new EtatModifie();
          }
          const resultat = await preparation.ecrire();
          if (entrees.length) await db.journal.bulkAdd(entrees);
          return resultat;
        });
      } catch (erreur) {
        if (erreur instanceof EtatModifie && essai < ESSAIS_MAX) continue;
        throw erreur;
      }
    }
  });
}
