import { nouvelUuid } from '../../stockage/empreinte';
import type { FicheModule } from '../../stockage/types';
import type { ContexteModule, ResultatAction } from '../types';

export const ERREUR_INATTENDUE = 'Erreur inattendue : ';

export function texteErreur(e: unknown): string {
  return ERREUR_INATTENDUE + (e instanceof Error ? e.message : String(e));
}

const maintenantIso = () => new Date().toISOString();

/** Enregistre une fiche : stockage local, ou soumission à l'appareil maître en mode collaborateur. */
export async function sauvegarderFiche(
  ctx: ContexteModule,
  valeurs: Record<string, unknown>,
  versionOuverture?: number,
): Promise<ResultatAction> {
  try {
    if (!ctx.collaborateur || ctx.formation) {
      const { enregistrerFiche } = await import('../../stockage');
      const record = await enregistrerFiche(ctx.module.table, valeurs, ctx.utilisateur, ctx.formation);
      return { ok: true, record };
    }
    const complete: FicheModule = {
      ...valeurs,
      // Page du collaborateur en http:// : pas de crypto.randomUUID, d'où le repli du projet.
      id: valeurs.id ? String(valeurs.id) : nouvelUuid(),
      op_uuid: valeurs.op_uuid ? String(valeurs.op_uuid) : nouvelUuid(),
      version_enregistrement: (versionOuverture ?? 0) + 1,
      cree_le: valeurs.cree_le ? String(valeurs.cree_le) : maintenantIso(),
      modifie_le: maintenantIso(),
      est_exemple: false,
      est_formation: false,
    };
    const r = await ctx.collaborateur.soumettre({
      type: 'upsert',
      table: ctx.module.table,
      id: complete.id,
      op_uuid: complete.op_uuid,
      record: complete,
      // Version d'ouverture seulement pour une fiche existante : une nouvelle fiche n'en a pas.
      ...(versionOuverture !== undefined ? { base_version: versionOuverture } : {}),
    });
    if (r.conflit) {
      return { ok: false, conflit: true, message: r.message || 'Conflit détecté : choisissez la version dans la fenêtre de résolution.' };
    }
    if (r.horsLigne) {
      return { ok: true, record: complete, message: r.message || 'Hors ligne : fiche enregistrée en brouillon et mise en attente de synchronisation.' };
    }
    if (r.ok) return { ok: true, record: r.record ?? complete, message: r.message };
    return { ok: false, message: r.message || "Enregistrement refusé par l'appareil maître." };
  } catch (e) {
    return { ok: false, message: texteErreur(e) };
  }
}

/** Supprime des fiches ; en mode collaborateur, une soumission par id, arrêt au premier refus. */
export async function supprimerFichesModule(ctx: ContexteModule, ids: readonly string[]): Promise<ResultatAction & { nb: number }> {
  try {
    if (!ctx.collaborateur || ctx.formation) {
      const { supprimerFiches } = await import('../../stockage');
      await supprimerFiches(ctx.module.table, [...ids], ctx.utilisateur);
      return { ok: true, nb: ids.length };
    }
    let nb = 0;
    for (const id of ids) {
      const r = await ctx.collaborateur.soumettre({ type: 'delete', table: ctx.module.table, id, op_uuid: nouvelUuid() });
      if (!r.ok && !r.horsLigne) return { ok: false, nb, message: r.message || "Suppression refusée par l'appareil maître." };
      nb++;
    }
    return { ok: true, nb };
  } catch (e) {
    return { ok: false, nb: 0, message: texteErreur(e) };
  }
}
