// Protocole de retour par événements de fenêtre : chaque couche peut intercepter la demande.
export { calendrierOuvert, EVENEMENT_FERMER_CALENDRIER as EVENEMENT_RETOUR_CALENDRIER } from '../coeur/champs/calendrier';

export const EVENEMENT_RETOUR = 'kaloma-back';
export const EVENEMENT_RETOUR_MODULE = 'kaloma-back-module';

declare global {
  interface Window {
    __kalomaBackHandled?: boolean;
  }
}

/** Boutons « Retour » du shell : drapeau global remis à faux, puis l'événement. */
export function demanderRetour(): void {
  window.__kalomaBackHandled = false;
  window.dispatchEvent(new Event(EVENEMENT_RETOUR));
}

/** Offre la demande à l'espace de travail ; vrai si une couche l'a consommée (événement annulé). */
export function proposerRetourModule(): boolean {
  const evenement = new Event(EVENEMENT_RETOUR_MODULE, { cancelable: true });
  return !window.dispatchEvent(evenement);
}
