/** Ligne de message d'un écran, avec son bouton « Fermer ». */
export function LigneMessage({ message, fermer }: { message: string; fermer(): void }) {
  return (
    <div className="kaloma-alert-info" role="status">
      <span>{message}</span>
      <button type="button" className="kaloma-btn" onClick={fermer}>
        Fermer
      </button>
    </div>
  );
}
