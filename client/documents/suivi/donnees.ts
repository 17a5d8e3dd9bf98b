import { tablesModules } from '../../coeur/catalogue/modules';
import type { TablesModules } from '../../coeur/suivi/liens';
import { DELAIS } from '../../coeur/suivi/relances';
import { normaliserReglages, PARAMETRE_DHIS2, verifierReglages, type ReglagesDhis2 } from '../../coeur/suivi/dhis2';
import { ajouterEnvoi, detailJournalEnvoi, normaliserEnvois, PARAMETRE_ENVOIS, type EnvoiDistrict } from '../../coeur/suivi/envois';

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

/** Clé de la table `parametres` du seuil « perdue de vue » de la liste de relances. */
export const PARAMETRE_SEUIL_PERDUE_DE_VUE = 'suivi_seuil_perdue_de_vue';

export async function lireSeuilPerdueDeVue(): Promise<number> {
  const { db } = await import('../../coeur/stockage');
  const v = (await db.parametres.get(PARAMETRE_SEUIL_PERDUE_DE_VUE))?.valeur;
  return typeof v === 'number' && Number.isInteger(v) && v >= 1 && v <= 365 ? v : DELAIS.perdueDeVueJours;
}

export async function enregistrerSeuilPerdueDeVue(jours: number, utilisateur: string): Promise<{ ok: boolean; message: string }> {
  if (!Number.isInteger(jours) || jours < 1 || jours > 365) return { ok: false, message: 'Seuil « perdue de vue » : un nombre entier de jours entre 1 et 365.' };
  const { db, ecrireEnSerie } = await import('../../coeur/stockage');
  await ecrireEnSerie({
    tables: ['parametres'],
    utilisateur,
    preparer: async () => ({
      journal: { action: 'MAJ_PARAMETRES', cible: 'parametres', details: `Relances : perdue de vue à partir de ${jours} jours de retard` },
      ecrire: async () => {
        await db.parametres.put({ cle: PARAMETRE_SEUIL_PERDUE_DE_VUE, valeur: jours });
      },
    }),
  });
  return { ok: true, message: `Relances : « perdue de vue » à partir de ${jours} jours de retard.` };
}

export async function lireEnvoisDistrict(): Promise<EnvoiDistrict[]> {
  const { db } = await import('../../coeur/stockage');
  return normaliserEnvois((await db.parametres.get(PARAMETRE_ENVOIS))?.valeur);
}

/** Garde l'envoi (période, chiffres, fichier) et l'écrit au journal avec ses valeurs, dans une seule transaction. */
export async function journaliserEnvoiDistrict(envoi: EnvoiDistrict, utilisateur: string): Promise<EnvoiDistrict[]> {
  const { db, ecrireEnSerie } = await import('../../coeur/stockage');
  return ecrireEnSerie({
    tables: ['parametres'],
    utilisateur,
    preparer: async () => ({
      journal: { action: 'MAJ_PARAMETRES', cible: 'parametres', details: detailJournalEnvoi(envoi) },
      ecrire: async () => {
        const envois = ajouterEnvoi(normaliserEnvois((await db.parametres.get(PARAMETRE_ENVOIS))?.valeur), envoi);
        await db.parametres.put({ cle: PARAMETRE_ENVOIS, valeur: envois });
        return envois;
      },
    }),
  });
}
