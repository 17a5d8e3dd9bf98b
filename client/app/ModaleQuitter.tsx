import { useEffect, useRef } from 'react';

/** Confirmation avant de quitter un formulaire modifié. */
export function ModaleQuitter({ continuer, quitter }: { continuer(): void; quitter(): void }) {
  const premier = useRef<HTMLButtonElement>(null);
  useEffect(() => premier.current?.focus(), []);
  return (
    <div className="kaloma-modal-backdrop" onKeyDown={(e) => e.key === 'Escape' && continuer()}>
      <div className="kaloma-modal-sheet kaloma-modal-etroite" role="dialog" aria-modal="true" aria-label="Quitter le formulaire en cours">
        <h2>Modifications non enregistrées</h2>
        <p>Un formulaire en cours comporte des modifications non enregistrées. Voulez-vous rester sur ce formulaire ou quitter sans enregistrer ?</p>
        <div className="kaloma-modal-actions">
          <button ref={premier} type="button" className="kaloma-btn primaire" onClick={continuer}>
            Continuer la saisie
          </button>
          <button type="button" className="kaloma-btn destructif" onClick={quitter}>
            Quitter sans enregistrer
          </button>
        </div>
      </div>
    </div>
  );
}
