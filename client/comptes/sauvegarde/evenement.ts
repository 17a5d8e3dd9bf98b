// Événement de la page après chaque sauvegarde (réussie ou non) : le tableau de bord et la coquille se relisent.
// Sans dépendance à la base : la coquille l'écoute dès le premier script.
export const EVENEMENT_SAUVEGARDE = 'kaloma-sauvegarde';

export function signalerSauvegarde(): void {
  if (typeof window !== 'undefined') window.dispatchEvent(new Event(EVENEMENT_SAUVEGARDE));
}
