// Protocole de retour par événements de fenêtre : chaque couche peut intercepter la demande.
export const EVENEMENT_RETOUR = 'kaloma-back';
export const EVENEMENT_RETOUR_MODULE = 'kaloma-back-module';
export const EVENEMENT_RETOUR_CALENDRIER = 'kaloma-back-cal';

/** Sélecteur d'un calendrier de champ date ouvert dans la page. */
export const SELECTEUR_CALENDRIER_OUVERT = '[data-kaloma-calendrier-ouvert], .kaloma-cal-popover';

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

export function calendrierOuvert(): boolean {
  return document.querySelector(SELECTEUR_CALENDRIER_OUVERT) !== null;
}

/** Offre la demande à l'espace de travail ; vrai si une couche l'a consommée (événement annulé). */
export function proposerRetourModule(): boolean {
  const evenement = new Event(EVENEMENT_RETOUR_MODULE, { cancelable: true });
  return !window.dispatchEvent(evenement);
}
