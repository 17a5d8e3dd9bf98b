import { db } from './base';
import { ecrireEnSerie } from './ecriture';
import { verifierTableModule } from './fiches';
import type { CodeAction, FicheModule } from './types';

// Écritures de fiches reçues d'une autre installation : la fiche est écrite telle quelle (id, versions,
// horodatages, drapeaux), sans toucher aux marqueurs de suppression.

/** Par tranches : chaque tranche rend la main à la page, la transaction reste ouverte entre elles. */
const TRANCHE = 250;

/**
 * Toutes les fiches d'une table (formation comprise), lues par tranches dans l'ordre des id :
 * une grosse table ne fige pas la page le temps de la relire.
 */
export async function lireFichesParTranches(table: string, taille = TRANCHE): Promise<FicheModule[]> {
  verifierTableModule(table);
  const fiches: FicheModule[] = [];
  for (;;) {
    const dernier = fiches.at(-1)?.id;
    const tranche = await (dernier === undefined ? db.fiches(table).orderBy(':id') : db.fiches(table).where(':id').above(dernier)).limit(taille).toArray();
    for (const f of tranche) fiches.push(f);
    if (tranche.length < taille) return fiches;
  }
}

/** Écrit des fiches telles quelles, sans entrée de journal, dans une seule transaction. */
export async function ecrireFichesTelles(table: string, fiches: readonly FicheModule[]): Promise<number> {
  verifierTableModule(table);
  if (fiches.length === 0) return 0;
  return ecrireEnSerie<number>({
    tables: [table],
    utilisateur: '',
    preparer: async () => ({
      journal: null,
      ecrire: async () => {
        for (let i = 0; i < fiches.length; i += TRANCHE) await db.fiches(table).bulkPut(fiches.slice(i, i + TRANCHE));
        return fiches.length;
      },
    }),
  });
}

/** Écrit une fiche telle quelle avec son entrée de journal, ensemble ou pas du tout. */
export async function ecrireFicheJournalisee(
  table: string,
  fiche: FicheModule,
  utilisateur: string,
  action: CodeAction,
  details: string,
): Promise<FicheModule> {
  verifierTableModule(table);
  return ecrireEnSerie<FicheModule>({
    tables: [table],
    utilisateur,
    preparer: async () => ({
      journal: { action, cible: `${table}:${fiche.id}`, details },
      ecrire: async () => {
        await db.fiches(table).put(fiche);
        return fiche;
      },
    }),
  });
}
