import { catalogue, tablesModules } from '../catalogue/modules';
import { evaluerCalcules } from '../champs/valeurs';
import { db } from './base';
import { instantIso } from './empreinte';
import { EtatModifie, ecrireEnSerie } from './ecriture';
import type { FicheModule } from './types';

/** Fiches d'exemple absentes de la base, prêtes à écrire (une seule date pour toutes). */
async function exemplesAbsents(instant: string): Promise<FicheModule[]> {
  const aEcrire: FicheModule[] = [];
  for (const module of catalogue) {
    const ids = module.exemples.map((_, i) => `ex-${module.id}-${i + 1}`);
    const existantes = await db.fiches(module.table).bulkGet(ids);
    module.exemples.forEach((valeurs, i) => {
      if (existantes[i]) return;
      aEcrire.push({
        ...evaluerCalcules(module, valeurs),
        id: ids[i],
        op_uuid: `op-ex-${module.id}-${i + 1}`,
        version_enregistrement: 1,
        cree_le: instant,
        modifie_le: instant,
        est_exemple: true,
        est_formation: false,
      });
    });
  }
  return aEcrire;
}

const tableDeLExemple = (id: string): string => {
  const moduleId = id.split('-')[1];
  return catalogue.find((m) => m.id === moduleId)!.table;
};

/** Crée les exemples manquants (sans entrée par fiche ni marqueur) et une entrée GENERATION_EXEMPLES. */
export async function genererExemples(utilisateur: string): Promise<number> {
  const instant = instantIso();
  return ecrireEnSerie<number>({
    tables: tablesModules,
    utilisateur,
    preparer: async () => {
      const prevues = await exemplesAbsents(instant);
      return {
        journal: { action: 'GENERATION_EXEMPLES', cible: 'tous_modules', details: `nb=${prevues.length}` },
        ecrire: async () => {
          const encore = await exemplesAbsents(instant);
          if (encore.map((f) => f.id).join() !== prevues.map((f) => f.id).join()) throw new EtatModifie();
          for (const fiche of prevues) await db.fiches(tableDeLExemple(fiche.id)).add(fiche);
          return prevues.length;
        },
      };
    },
  });
}

async function idsExemples(): Promise<[string, string[]][]> {
  const resultat: [string, string[]][] = [];
  for (const table of tablesModules) {
    resultat.push([table, await db.fiches(table).filter((f) => f.est_exemple === true).primaryKeys()]);
  }
  return resultat;
}

/** Retire toutes les fiches d'exemple (formation comprise), sans marqueur, et l'écrit au journal. */
export async function effacerExemples(utilisateur: string): Promise<number> {
  return ecrireEnSerie<number>({
    tables: tablesModules,
    utilisateur,
    preparer: async () => {
      const prevus = await idsExemples();
      const total = prevus.reduce((n, [, ids]) => n + ids.length, 0);
      return {
        journal: { action: 'EFFACEMENT_EXEMPLES', cible: 'tous_modules', details: `nb=${total}` },
        ecrire: async () => {
          if (JSON.stringify(await idsExemples()) !== JSON.stringify(prevus)) throw new EtatModifie();
          for (const [table, ids] of prevus) await db.fiches(table).bulkDelete(ids);
          return total;
        },
      };
    },
  });
}
