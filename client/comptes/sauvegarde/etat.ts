// Mémoire des sauvegardes : dernière sauvegarde (manuelle ou automatique), dernière automatique, dernier échec.
// Sert au rappel du tableau de bord et au choix de faire ou non la sauvegarde automatique du jour.
import { db } from '../../coeur/stockage/base';
import { PARAMETRE_ETAT_SAUVEGARDES } from '../../coeur/stockage/clesStockage';
import type { CodeAction } from '../../coeur/stockage/types';

export interface EtatSauvegardes {
  /** Instant ISO de la dernière sauvegarde réussie, manuelle ou automatique. */
  derniere?: string;
  /** Instant ISO de la dernière sauvegarde automatique réussie. */
  derniereAuto?: string;
  /** Dernier échec d'une sauvegarde automatique, montré jusqu'au prochain succès. */
  echec?: { message: string; le: string };
}

export async function lireEtatSauvegardes(): Promise<EtatSauvegardes> {
  const entree = await db.parametres.get(PARAMETRE_ETAT_SAUVEGARDES);
  const v = entree?.valeur;
  return v && typeof v === 'object' ? (v as EtatSauvegardes) : {};
}

async function modifierEtat(changer: (e: EtatSauvegardes) => EtatSauvegardes): Promise<void> {
  await db.transaction('rw', db.parametres, async () => {
    await db.parametres.put({ cle: PARAMETRE_ETAT_SAUVEGARDES, valeur: changer(await lireEtatSauvegardes()) });
  });
}

/** Une sauvegarde vient de réussir ; une automatique efface aussi l'échec affiché. */
export function noterSauvegarde(instant: Date, automatique: boolean): Promise<void> {
  const iso = instant.toISOString();
  return modifierEtat((e) => {
    const { echec, ...reste } = e;
    return automatique ? { ...reste, derniere: iso, derniereAuto: iso } : { ...reste, derniere: iso, ...(echec ? { echec } : {}) };
  });
}

export function noterEchecSauvegardeAuto(instant: Date, message: string): Promise<void> {
  return modifierEtat((e) => ({ ...e, echec: { message, le: instant.toISOString() } }));
}

/** Actions du journal qui changent le contenu d'une sauvegarde (fiches ou identité de l'organisme). */
const ACTIONS_DONNEES: ReadonlySet<CodeAction> = new Set<CodeAction>([
  'CREATION',
  'MODIFICATION',
  'SUPPRESSION_GROUPEE',
  'GENERATION_EXEMPLES',
  'EFFACEMENT_EXEMPLES',
  'RESTAURATION_SAUVEGARDE',
  'SYNC_TOMBSTONES',
  'MAJ_PARAMETRES',
  'CONFLIT_RESOLU_LOCAL',
  'CONFLIT_RESOLU_DISTANT',
]);

/** Des données ont changé après cet instant (toujours vrai sans instant) ; lu sur l'index du journal. */
export async function donneesModifieesDepuis(iso: string | undefined): Promise<boolean> {
  const suivantes = iso === undefined ? db.journal.toCollection() : db.journal.where('horodatage').above(iso);
  const trouvee = await suivantes.filter((e) => ACTIONS_DONNEES.has(e.action as CodeAction)).first();
  return trouvee !== undefined;
}

const JOUR_MS = 86_400_000;

/** Jours entiers écoulés depuis l'instant (0 le jour même). */
export function joursDepuis(iso: string, maintenant: Date): number {
  return Math.max(0, Math.floor((maintenant.getTime() - new Date(iso).getTime()) / JOUR_MS));
}

/** Délai au-delà duquel le tableau de bord rappelle de sauvegarder, s'il y a eu des changements depuis. */
export const JOURS_AVANT_RAPPEL = 7;
