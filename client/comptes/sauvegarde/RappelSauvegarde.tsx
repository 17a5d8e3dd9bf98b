import { useEffect, useState } from 'react';
import { LigneMessage } from '../../coeur/socle/LigneMessage';
import type { Structure } from '../../coeur/structure';
import { DialogueSauvegarde } from './DialogueSauvegarde';
import { EVENEMENT_SAUVEGARDE, signalerSauvegarde } from './evenement';
import { lireRappel, type Rappel } from './rappel';
import { exporterSauvegarde } from './sauvegarde';
import './sauvegarde.css';

/** Tableau de bord (propriétaire et gestionnaires) : dernière sauvegarde, rappel, échec de l'automatique. */
export function RappelSauvegarde({ structure }: { structure: Structure }) {
  const [rappel, setRappel] = useState<Rappel | null>(null);
  const [dialogue, setDialogue] = useState(false);
  const [message, setMessage] = useState('');

  useEffect(() => {
    let vivant = true;
    const relire = () =>
      lireRappel().then(
        (r) => vivant && setRappel(r),
        () => undefined,
      );
    void relire();
    window.addEventListener(EVENEMENT_SAUVEGARDE, relire);
    return () => {
      vivant = false;
      window.removeEventListener(EVENEMENT_SAUVEGARDE, relire);
    };
  }, []);

  if (!rappel) return null;
  return (
    <div className="kaloma-rappel-sauvegarde">
      <p className="kaloma-muted">{rappel.ligne}</p>
      {rappel.echec && (
        <p className="kaloma-erreur" role="alert">
          {rappel.echec}
        </p>
      )}
      {rappel.rappel && (
        <div className="kaloma-alert-info kaloma-rappel-bandeau" role="status">
          <span>Aucune sauvegarde depuis plus de 7 jours alors que des fiches ont changé.</span>
          <button type="button" className="kaloma-btn primaire" onClick={() => setDialogue(true)}>
            Sauvegarder maintenant
          </button>
        </div>
      )}
      {message && <LigneMessage message={message} fermer={() => setMessage('')} nomFermer="Fermer le message" />}
      {dialogue && (
        <DialogueExport
          structure={structure}
          fermer={(m) => {
            setDialogue(false);
            if (m) setMessage(m);
          }}
        />
      )}
    </div>
  );
}

/** Dialogue d'export ouvert hors des paramètres (rappel, question avant de quitter) ; `fermer` reçoit le message final. */
export function DialogueExport({ structure, fermer }: { structure: Structure; fermer(message: string): void }) {
  return (
    <DialogueSauvegarde
      mode="export"
      annuler={() => fermer('')}
      valider={async (phrase, suivi, compact) => {
        const r = await exporterSauvegarde({ phrase, structure, suivi, compact });
        if (!r.fini) return r.erreur;
        fermer(r.message);
        signalerSauvegarde();
        return null;
      }}
    />
  );
}

/** Question avant de quitter : le dialogue d'export, puis son message, flottant jusqu'à ce qu'on le ferme. */
export function SauvegardeAvantQuitter({ structure, fermer }: { structure: Structure; fermer(): void }) {
  const [message, setMessage] = useState<string | null>(null);
  if (message === null) return <DialogueExport structure={structure} fermer={(m) => (m ? setMessage(m) : fermer())} />;
  return <LigneMessage message={message} fermer={fermer} flottant />;
}
