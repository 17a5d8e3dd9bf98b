interface Proprietes {
  continuer(): void;
  abandonner(): void;
  enregistrer(): void;
  enCours: boolean;
}

export function DialogueQuitter(p: Proprietes) {
  return (
    <div className="kaloma-modal-backdrop">
      <div className="kaloma-modal-sheet kaloma-dialogue" role="dialog" aria-modal="true" aria-labelledby="titre-quitter-formulaire">
        <h3 id="titre-quitter-formulaire">Modifications non enregistrées</h3>
        <p>Vous avez commencé à renseigner ce formulaire. Souhaitez-vous enregistrer avant de quitter ou abandonner vos modifications ?</p>
        <div className="kaloma-modal-actions">
          <button type="button" className="kaloma-btn" onClick={p.continuer} autoFocus>
            Continuer la saisie
          </button>
          <button type="button" className="kaloma-btn destructif" onClick={p.abandonner}>
            Abandonner
          </button>
          <button type="button" className="kaloma-btn primaire" onClick={p.enregistrer} disabled={p.enCours}>
            Enregistrer
          </button>
        </div>
      </div>
    </div>
  );
}
