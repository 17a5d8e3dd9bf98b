import { db } from './base';
import { META_MARQUEURS } from './clesStockage';
import type { MarqueurSuppression } from './types';

// Marqueurs de suppression : un par clé "<table>|<id>", au plus 2 000, dans l'ordre d'entrée des clés.

export const MARQUEURS_MAX = 2000;

export const cleMarqueur = (table: string, id: string): string => `${table}|${id}`;

/** Marqueur lisible (table et id non vides), ramené à ses quatre champs texte ; sinon null. */
export function normaliserMarqueur(brut: unknown): MarqueurSuppression | null {
  if (!brut || typeof brut !== 'object') return null;
  const m = brut as Record<string, unknown>;
  const table = m.table == null ? '' : String(m.table);
  const id = m.id == null ? '' : String(m.id);
  if (!table || !id) return null;
  return {
    table,
    id,
    deleted_at: m.deleted_at == null ? '' : String(m.deleted_at),
    deleted_by: m.deleted_by == null ? '' : String(m.deleted_by),
  };
}

/** Liste stockée, ou vide quand la valeur n'est pas une liste. */
export function listeMarqueurs(valeur: unknown): MarqueurSuppression[] {
  if (!Array.isArray(valeur)) return [];
  return valeur.map(normaliserMarqueur).filter((m): m is MarqueurSuppression => m !== null);
}

/** Les stockés puis les nouveaux ; une clé déjà présente est remplacée sur place ; on garde les 2 000 derniers. */
export function fusionnerListes(stockes: readonly MarqueurSuppression[], nouveaux: readonly unknown[]): MarqueurSuppression[] {
  const parCle = new Map<string, MarqueurSuppression>();
  for (const m of stockes) parCle.set(cleMarqueur(m.table, m.id), m);
  for (const brut of nouveaux) {
    const m = normaliserMarqueur(brut);
    if (m) parCle.set(cleMarqueur(m.table, m.id), m);
  }
  return [...parCle.values()].slice(-MARQUEURS_MAX);
}

export async function lireValeurMarqueurs(): Promise<unknown> {
  return (await db.meta.get(META_MARQUEURS))?.valeur;
}

export async function ecrireMarqueurs(liste: readonly MarqueurSuppression[]): Promise<void> {
  await db.meta.put({ cle: META_MARQUEURS, valeur: liste });
}
