import { preparerFichesChargees } from '../liste/listeVisible';
import type { Fiche } from '../liste/types';
import type { ContexteModule } from '../types';

/** Les fiches du module : tables reçues en mode collaborateur, sinon le stockage local (espace courant). */
export async function chargerFichesModule(ctx: ContexteModule): Promise<Fiche[]> {
  if (ctx.collaborateur && !ctx.formation) {
    return preparerFichesChargees(ctx.collaborateur.tables[ctx.module.table] ?? [], false);
  }
  // La base est chargée à la demande : le premier script reste léger.
  const { db } = await import('../../stockage');
  const toutes = await db.fiches(ctx.module.table).toArray();
  return preparerFichesChargees(toutes, ctx.formation);
}
