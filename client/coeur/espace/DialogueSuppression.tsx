import { useState } from 'react';

interface Proprietes {
  libelle: string;
  annuler(): void;
  confirmer(): Promise<void>;
}

export function DialogueSuppression({ libelle, annuler, confirmer }: Proprietes) {
  const [enCours, setEnCours] = useState(false);
  return (
    <div className="kaloma-modal-backdrop">
      <div className="kaloma-modal-sheet kaloma-dialogue" role="dialog" aria-modal="true" aria-labelledby="titre-suppression">
        <h3 id="titre-suppression">Confirmer la suppression</h3>
        <p>
          Voulez-vous supprimer définitivement {libelle} ? Cette opération est enregistrée dans le journal d'audit SHA-256.
        </p>
        <div className="kaloma-modal-actions">
          <button type="button" className="kaloma-btn" onClick={annuler} autoFocus>
            Annuler
          </button>
          <button
            type="button"
            className="kaloma-btn destructif"
            disabled={enCours}
            onClick={async () => {
              setEnCours(true);
              await confirmer();
            }}
          >
            Confirmer la suppression
          </button>
        </div>
      </div>
    </div>
  );
}
