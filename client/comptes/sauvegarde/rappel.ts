// Ce que le tableau de bord dit des sauvegardes : date de la dernière, rappel après 7 jours avec changements, échec.
import { db } from '../../coeur/stockage/base';
import { donneesModifieesDepuis, joursDepuis, JOURS_AVANT_RAPPEL, lireEtatSauvegardes } from './etat';

export interface Rappel {
  /** « Dernière sauvegarde : JJ/MM/AAAA (n jours) » ou « Dernière sauvegarde : aucune ». */
  ligne: string;
  /** Bandeau : 7 jours ou plus sans sauvegarde, avec des changements depuis. */
  rappel: boolean;
  /** Échec de la dernière sauvegarde automatique, tant qu'aucune n'a réussi depuis. */
  echec?: string;
}

const deux = (n: number) => String(n).padStart(2, '0');
const dateFr = (d: Date) => `${deux(d.getDate())}/${deux(d.getMonth() + 1)}/${d.getFullYear()}`;
const jours = (n: number) => `${n} jour${n > 1 ? 's' : ''}`;

export async function lireRappel(maintenant: Date = new Date()): Promise<Rappel> {
  const etat = await lireEtatSauvegardes();
  // Jamais sauvegardé : le délai court depuis la première entrée du journal (création du compte propriétaire).
  const depart = etat.derniere ?? (await db.journal.orderBy('horodatage').first())?.horodatage;
  const rappel = depart !== undefined && joursDepuis(depart, maintenant) >= JOURS_AVANT_RAPPEL && (await donneesModifieesDepuis(etat.derniere));
  const ligne = etat.derniere
    ? `Dernière sauvegarde : ${dateFr(new Date(etat.derniere))} (${jours(joursDepuis(etat.derniere, maintenant))})`
    : 'Dernière sauvegarde : aucune';
  return { ligne, rappel, ...(etat.echec ? { echec: etat.echec.message } : {}) };
}
