import { tablesModules } from '../../coeur/catalogue/modules';
import type { TablesModules } from '../../coeur/suivi/liens';
import { normaliserReglages, PARAMETRE_DHIS2, verifierReglages, type ReglagesDhis2 } from '../../coeur/suivi/dhis2';

// Lecture des cinq tables et des réglages d'export : la base est chargée à la demande (premier script léger).

export async function chargerTables(): Promise<TablesModules> {
  const { db } = await import('../../coeur/stockage');
  const lues = await Promise.all(tablesModules.map((t) => db.fiches(t).toArray()));
  return Object.fromEntries(tablesModules.map((t, i) => [t, lues[i]]));
}

export async function lireReglagesDhis2(): Promise<ReglagesDhis2> {
  const { db } = await import('../../coeur/stockage');
  const entree = await db.parametres.get(PARAMETRE_DHIS2);
  return normaliserReglages(entree?.valeur);
}

/** Enregistre les réglages vérifiés, avec leur entrée de journal, dans une seule transaction. */
export async function enregistrerReglagesDhis2(reglages: ReglagesDhis2, utilisateur: string): Promise<{ ok: boolean; message: string }> {
  const propres = normaliserReglages(reglages);
  const erreurs = verifierReglages(propres);
  if (erreurs.length > 0) return { ok: false, message: erreurs.join(' ') };
  const { db, ecrireEnSerie } = await import('../../coeur/stockage');
  const relies = Object.keys(propres.correspondances).length;
  await ecrireEnSerie({
    tables: ['parametres'],
    utilisateur,
    preparer: async () => ({
      journal: { action: 'MAJ_PARAMETRES', cible: 'parametres', details: `Export district : unité ${propres.orgUnit}, ${relies} étape(s) reliée(s)` },
      ecrire: async () => {
        await db.parametres.put({ cle: PARAMETRE_DHIS2, valeur: propres });
      },
    }),
  });
  return { ok: true, message: `Réglages de l'export district enregistrés (${relies} étape(s) reliée(s)).` };
}
