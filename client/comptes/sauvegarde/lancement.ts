// Ce que la coquille lance à l'ouverture d'une session sur le poste du propriétaire.
import { observerRequete } from '../../coeur/stockage/base';
import type { Structure } from '../../coeur/structure';
import { sauvegarderAutomatiquement } from './automatique';
import { donneesModifieesDepuis, lireEtatSauvegardes } from './etat';
import { signalerSauvegarde } from './evenement';
import { demanderStockagePersistant } from './stockagePersistant';

/** Démarrage ou déverrouillage : stockage persistant demandé, puis la sauvegarde automatique du jour s'il y a lieu. */
export async function aLOuvertureDeSession(structure: Structure): Promise<void> {
  await demanderStockagePersistant();
  const r = await sauvegarderAutomatiquement({ structure });
  if (r.fait) signalerSauvegarde();
}

/** Des données ont changé depuis la dernière sauvegarde, quelle qu'elle soit. */
export async function changementsNonSauvegardes(): Promise<boolean> {
  return donneesModifieesDepuis((await lireEtatSauvegardes()).derniere);
}

/** Suit « des données ont changé depuis la dernière sauvegarde » : rappelé à chaque écriture du journal ou de l'état. */
export function suivreChangementsNonSauvegardes(rappel: (aSauvegarder: boolean) => void): () => void {
  return observerRequete(changementsNonSauvegardes, rappel);
}
