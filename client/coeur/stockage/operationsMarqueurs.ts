import { estTableModule } from '../catalogue/modules';
import { db } from './base';
import { EtatModifie, ecrireEnSerie } from './ecriture';
import { cleMarqueur, ecrireMarqueurs, fusionnerListes, lireValeurMarqueurs, listeMarqueurs, normaliserMarqueur } from './marqueurs';
import type { MarqueurSuppression } from './types';

export async function lireMarqueurs(): Promise<MarqueurSuppression[]> {
  return listeMarqueurs(await lireValeurMarqueurs());
}

/** Fusionne des marqueurs reçus dans la liste stockée et rend la liste enregistrée. */
export async function fusionnerMarqueurs(marqueurs: readonly unknown[]): Promise<MarqueurSuppression[]> {
  return ecrireEnSerie({
    tables: ['meta'],
    utilisateur: '',
    preparer: async () => ({ journal: null, ecrire: () => fusionnerDansLaBase(marqueurs) }),
  });
}

async function fusionnerDansLaBase(marqueurs: readonly unknown[]): Promise<MarqueurSuppression[]> {
  const liste = fusionnerListes(listeMarqueurs(await lireValeurMarqueurs()), marqueurs);
  await ecrireMarqueurs(liste);
  return liste;
}

/** Fiches locales visées par des marqueurs et présentes (une fois chacune). */
async function fichesVisees(marqueurs: readonly MarqueurSuppression[]): Promise<string[]> {
  const presentes = new Set<string>();
  for (const m of marqueurs) {
    if (!estTableModule(m.table)) continue;
    const cle = cleMarqueur(m.table, m.id);
    if (!presentes.has(cle) && (await db.fiches(m.table).get(m.id))) presentes.add(cle);
  }
  return [...presentes];
}

/**
 * Applique des marqueurs reçus : supprime les fiches locales visées, fusionne tous les marqueurs
 * (tables inconnues comprises) et, si au moins une fiche a disparu, l'écrit au journal ; rend ce nombre.
 */
export async function appliquerMarqueurs(marqueurs: readonly unknown[], utilisateur: string): Promise<number> {
  if (!Array.isArray(marqueurs) || marqueurs.length === 0) return 0;
  const valides = marqueurs.map(normaliserMarqueur).filter((m): m is MarqueurSuppression => m !== null);
  const tables = [...new Set(valides.map((m) => m.table).filter(estTableModule))];
  return ecrireEnSerie<number>({
    tables: [...tables, 'meta'],
    utilisateur,
    preparer: async () => {
      const visees = await fichesVisees(valides);
      return {
        journal: visees.length > 0 ? { action: 'SYNC_TOMBSTONES', cible: 'sync_locale', details: `nb=${visees.length}` } : null,
        ecrire: async () => {
          const encore = await fichesVisees(valides);
          if (encore.join('\n') !== visees.join('\n')) throw new EtatModifie();
          for (const cle of visees) {
            const separation = cle.indexOf('|');
            await db.fiches(cle.slice(0, separation)).delete(cle.slice(separation + 1));
          }
          await fusionnerDansLaBase(marqueurs);
          return visees.length;
        },
      };
    },
  });
}
