import { estTableModule } from '../catalogue/modules';
import { db } from './base';
import { instantIso, nouvelUuid } from './empreinte';
import type { ActionJournal } from './chaine';
import { EtatModifie, ecrireEnSerie, ecrireLotEnSerie } from './ecriture';
import { cleMarqueur, ecrireMarqueurs, fusionnerListes, lireValeurMarqueurs, listeMarqueurs } from './marqueurs';
import { META_MARQUEURS } from './clesStockage';
import type { FicheModule, MarqueurSuppression } from './types';

export function verifierTableModule(table: string): void {
  if (!estTableModule(table)) throw new Error(`Table de fiches inconnue : ${table}`);
}

const texteOuVide = (v: unknown): string => (v === undefined || v === null ? '' : String(v));

const memeEtat = (a: FicheModule | undefined, b: FicheModule | undefined): boolean =>
  a?.op_uuid === b?.op_uuid && a?.version_enregistrement === b?.version_enregistrement;

/** La version suivante d'une fiche : champs techniques posés, date de création et drapeau d'exemple gardés. */
function nouvelleVersion(
  stockee: FicheModule | undefined,
  valeurs: Readonly<Record<string, unknown>>,
  id: string,
  opUuid: string,
  instant: string,
  formation: boolean,
): FicheModule {
  return {
    ...stockee,
    ...valeurs,
    id,
    op_uuid: opUuid,
    version_enregistrement: (Number(stockee?.version_enregistrement) || 0) + 1,
    cree_le: stockee?.cree_le ?? instant,
    modifie_le: instant,
    est_exemple: (valeurs.est_exemple ?? stockee?.est_exemple) === true,
    est_formation: formation === true,
  };
}

function actionJournal(table: string, fiche: FicheModule, stockee: FicheModule | undefined): ActionJournal {
  return { action: stockee ? 'MODIFICATION' : 'CREATION', cible: `${table}:${fiche.id}`, details: `version=${fiche.version_enregistrement}` };
}

/** Toutes les fiches d'une table de module (formation comprise ; le tri et le filtre se font en mémoire). */
export async function lireFiches(table: string): Promise<FicheModule[]> {
  verifierTableModule(table);
  return db.fiches(table).toArray();
}

/**
 * Enregistre une fiche (création ou modification) avec son entrée de journal et le retrait de son marqueur
 * de suppression, dans une seule transaction. Une opération rejouée (même `op_uuid`) rend la fiche telle quelle.
 */
export async function enregistrerFiche(
  table: string,
  valeurs: Readonly<Record<string, unknown>>,
  utilisateur: string,
  formation = false,
): Promise<FicheModule> {
  verifierTableModule(table);
  const id = texteOuVide(valeurs.id) || nouvelUuid();
  const opUuid = texteOuVide(valeurs.op_uuid) || nouvelUuid();
  const instant = instantIso();
  const fiches = db.fiches(table);

  return ecrireEnSerie<FicheModule>({
    tables: [table, 'meta'],
    utilisateur,
    preparer: async () => {
      const stockee = await fiches.get(id);
      if (stockee && stockee.op_uuid === opUuid) return { fini: stockee };
      const fiche = nouvelleVersion(stockee, valeurs, id, opUuid, instant, formation);
      return {
        journal: formation ? null : actionJournal(table, fiche, stockee),
        ecrire: async () => {
          if (!memeEtat(await fiches.get(id), stockee)) throw new EtatModifie();
          await fiches.put(fiche);
          if (!formation) await retirerMarqueur(table, id);
          return fiche;
        },
      };
    },
  });
}

/**
 * Enregistre plusieurs fiches d'une table en une seule transaction (import en masse) : mêmes règles que
 * enregistrerFiche pour chacune, une entrée de journal par fiche, tout le lot ou rien.
 */
export async function enregistrerFichesEnLot(
  table: string,
  lignes: readonly Readonly<Record<string, unknown>>[],
  utilisateur: string,
  formation = false,
): Promise<FicheModule[]> {
  verifierTableModule(table);
  if (lignes.length === 0) return [];
  const demandes = lignes.map((valeurs) => ({ valeurs, id: texteOuVide(valeurs.id) || nouvelUuid(), opUuid: texteOuVide(valeurs.op_uuid) || nouvelUuid() }));
  const ids = demandes.map((d) => d.id);
  const fiches = db.fiches(table);
  return ecrireLotEnSerie<FicheModule[]>({
    tables: [table, 'meta'],
    utilisateur,
    preparer: async () => {
      const instant = instantIso();
      const stockees = new Map<string, FicheModule>();
      for (const f of await fiches.bulkGet(ids)) if (f) stockees.set(f.id, f);
      const resultat: FicheModule[] = [];
      const aEcrire = new Map<string, FicheModule>();
      const journaux: ActionJournal[] = [];
      for (const { valeurs, id, opUuid } of demandes) {
        const stockee = aEcrire.get(id) ?? stockees.get(id);
        if (stockee && stockee.op_uuid === opUuid) {
          resultat.push(stockee);
          continue;
        }
        const fiche = nouvelleVersion(stockee, valeurs, id, opUuid, instant, formation);
        aEcrire.set(id, fiche);
        resultat.push(fiche);
        if (!formation) journaux.push(actionJournal(table, fiche, stockee));
      }
      return {
        journaux,
        ecrire: async () => {
          const relues = await fiches.bulkGet(ids);
          if (relues.some((f, i) => !memeEtat(f, stockees.get(ids[i])))) throw new EtatModifie();
          await fiches.bulkPut([...aEcrire.values()]);
          if (!formation) await retirerMarqueurs(table, aEcrire.keys());
          return resultat;
        },
      };
    },
  });
}

/** Retire le marqueur de la fiche ; la liste n'est réécrite que si un marqueur a été retiré. */
function retirerMarqueur(table: string, id: string): Promise<void> {
  return retirerMarqueurs(table, [id]);
}

async function retirerMarqueurs(table: string, ids: Iterable<string>): Promise<void> {
  const valeur = await lireValeurMarqueurs();
  if (!Array.isArray(valeur)) return;
  const cles = new Set([...ids].map((id) => cleMarqueur(table, id)));
  const restants = valeur.filter((m) => !(m && typeof m === 'object' && cles.has(cleMarqueur(String(m.table), String(m.id)))));
  if (restants.length !== valeur.length) await db.meta.put({ cle: META_MARQUEURS, valeur: restants });
}

/** Supprime des fiches d'une table, pose un marqueur par id demandé et écrit une entrée, ensemble ; rend le nombre d'ids demandés. */
export async function supprimerFiches(table: string, ids: readonly unknown[], utilisateur: string): Promise<number> {
  verifierTableModule(table);
  if (ids.length === 0) return 0;
  const cles = ids.map(texteOuVide);
  const instant = instantIso();
  return ecrireEnSerie<number>({
    tables: [table, 'meta'],
    utilisateur,
    preparer: async () => ({
      journal: { action: 'SUPPRESSION_GROUPEE', cible: table, details: `nb=${ids.length}` },
      ecrire: async () => {
        await db.fiches(table).bulkDelete(cles);
        const nouveaux: MarqueurSuppression[] = cles.map((id) => ({ table, id, deleted_at: instant, deleted_by: String(utilisateur) }));
        await ecrireMarqueurs(fusionnerListes(listeMarqueurs(await lireValeurMarqueurs()), nouveaux));
        return ids.length;
      },
    }),
  });
}
