import { useEffect, useState } from 'react';
import type { ApercuImport } from './csv/import';
import { texteProbleme } from './csv/problemes';

interface Proprietes {
  nomFichier: string;
  apercu: ApercuImport;
  /** Écrit les lignes retenues ; le dialogue montre la progression jusqu'à la fin. */
  importer(avecIncompletes: boolean, progression: (message: string) => void): Promise<void>;
  enregistrerProblemes(): Promise<string>;
  annuler(): void;
}

/** Aperçu d'un import CSV : rien n'est écrit avant « Importer <n> ligne(s) ». */
export function DialogueImport({ nomFichier, apercu, importer, enregistrerProblemes, annuler }: Proprietes) {
  const [avecIncompletes, setAvecIncompletes] = useState(false);
  const [enCours, setEnCours] = useState(false);
  const [etat, setEtat] = useState('');
  const total = apercu.lignes.length;
  const incompletes = apercu.lignes.filter((l) => l.aProbleme).length;
  const retenues = avecIncompletes ? total : total - incompletes;

  // Le retour du shell ferme l'aperçu (sans rien écrire) avant toute autre couche, sauf pendant l'écriture.
  useEffect(() => {
    const surRetour = (e: Event) => {
      e.preventDefault();
      if (!enCours) annuler();
    };
    window.addEventListener('kaloma-back-module', surRetour);
    return () => window.removeEventListener('kaloma-back-module', surRetour);
  }, [annuler, enCours]);

  return (
    <div className="kaloma-modal-backdrop">
      <div className="kaloma-modal-sheet kaloma-dialogue kaloma-dialogue-import" role="dialog" aria-modal="true" aria-labelledby="titre-import-csv">
        <h3 id="titre-import-csv">Aperçu de l'import CSV</h3>
        <p>
          {`« ${nomFichier} » : ${total} ligne(s) lue(s), ${total - incompletes} sans problème`}
          {incompletes > 0 ? `, ${incompletes} avec au moins un problème.` : '.'}
        </p>
        {apercu.problemes.length === 0 ? (
          <p>Aucun problème trouvé : toutes les lignes peuvent être importées.</p>
        ) : (
          <>
            <p>
              {`${apercu.problemes.length} problème(s) à corriger dans le fichier. Les lignes en cause sont laissées de côté, sauf si vous cochez la case ci-dessous (leurs cases en cause restent alors vides).`}
            </p>
            <ul className="kaloma-import-problemes" aria-label="Problèmes trouvés dans le fichier" tabIndex={0}>
              {apercu.problemes.map((p, i) => (
                <li key={i}>{texteProbleme(p)}</li>
              ))}
            </ul>
            <label className="kaloma-import-incompletes">
              <input type="checkbox" checked={avecIncompletes} disabled={enCours} onChange={(e) => setAvecIncompletes(e.target.checked)} />
              Importer aussi les lignes incomplètes
            </label>
          </>
        )}
        {etat && (
          <p className="kaloma-muted" role="status">
            {etat}
          </p>
        )}
        <div className="kaloma-modal-actions">
          {apercu.problemes.length > 0 && (
            <button
              type="button"
              className="kaloma-btn"
              disabled={enCours}
              onClick={async () => setEtat(await enregistrerProblemes())}
            >
              Enregistrer la liste des problèmes
            </button>
          )}
          <button type="button" className="kaloma-btn" disabled={enCours} onClick={annuler} autoFocus>
            Annuler
          </button>
          <button
            type="button"
            className="kaloma-btn primaire"
            disabled={enCours || retenues === 0}
            onClick={async () => {
              setEnCours(true);
              await importer(avecIncompletes, setEtat);
            }}
          >
            {`Importer ${retenues} ligne(s)`}
          </button>
        </div>
      </div>
    </div>
  );
}
