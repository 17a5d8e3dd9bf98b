/**
 * Ligne de message d'un écran, avec son bouton « Fermer ». `nomFermer` précise le nom lu par les lecteurs d'écran
 * quand le bouton côtoie d'autres « Fermer » ; `flottant` la pose en bas à droite, hors du flux de l'écran.
 */
export function LigneMessage({
  message,
  fermer,
  nomFermer,
  flottant = false,
}: {
  message: string;
  fermer(): void;
  nomFermer?: string;
  flottant?: boolean;
}) {
  return (
    <div className={flottant ? 'kaloma-alert-info kaloma-message-flottant' : 'kaloma-alert-info'} role="status">
      <span>{message}</span>
      <button type="button" className="kaloma-btn" aria-label={nomFermer} onClick={fermer}>
        Fermer
      </button>
    </div>
  );
}
