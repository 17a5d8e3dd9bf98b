import { useEffect, useState } from 'react';
import { EDITEUR } from '../../coeur/socle/constantes';
import { genererTitrePdf } from './genererTitre';
import { intituleDialogue, intitulePdf, suiteEcran, type Titre } from './titre';

interface Proprietes {
  titre: Titre;
  fermer(): void;
  /** Message de l'écran de formation (sa ligne de message). */
  surMessage(message: string): void;
}

/** Fenêtre « Titre officiel KALOMA » : le titre rendu à l'écran et son export PDF. */
export function DialogueTitre({ titre, fermer, surMessage }: Proprietes) {
  const [enCours, setEnCours] = useState(false);

  // Échap ferme la fenêtre, comme l'aperçu A4.
  useEffect(() => {
    const touche = (e: KeyboardEvent) => {
      if (e.key === 'Escape') {
        e.preventDefault();
        fermer();
      }
    };
    window.addEventListener('keydown', touche);
    return () => window.removeEventListener('keydown', touche);
  }, [fermer]);
  const telecharger = async () => {
    setEnCours(true);
    const r = await genererTitrePdf(titre);
    setEnCours(false);
    surMessage(r.message || 'Titre PDF généré.');
  };

  return (
    <div className="kaloma-modal-backdrop">
      <div className="kaloma-modal-sheet kaloma-titre-dialogue" role="dialog" aria-modal="true" aria-label="Titre officiel KALOMA">
        <div className="kaloma-titre-dialogue-tete">
          <h3>{intituleDialogue(titre)}</h3>
          <button type="button" className="kaloma-btn" onClick={fermer} autoFocus>
            Fermer
          </button>
        </div>
        <div className="kaloma-titre-rendu">
          <div className="kaloma-titre-bande" aria-hidden="true" />
          <div className="kaloma-titre-entete">
            <div>
              <div className="kaloma-titre-marque">{EDITEUR.marque}</div>
              <div className="kaloma-titre-devise">{EDITEUR.devise}</div>
              <div className="kaloma-titre-contact">{EDITEUR.contact}</div>
            </div>
            <img src={EDITEUR.logo} alt="Logo de l'éditeur" height={52} />
            <div className="kaloma-titre-mentions">
              <div>
                <strong>Réf. :</strong> {titre.reference}
              </div>
              <div>{`Réussite : ${titre.dateReussite}`}</div>
              <div>{`Délivré le : ${titre.dateDelivrance}`}</div>
            </div>
          </div>
          <div className="kaloma-titre-intitule">{intitulePdf(titre)}</div>
          <div className="kaloma-titre-apprenant">{titre.apprenant}</div>
          <p className="kaloma-titre-phrase">
            {`${EDITEUR.marque} certifie que ${titre.apprenant}${suiteEcran(titre)}`}
          </p>
          <div className="kaloma-titre-signature">
            <div>{`Fait à Brazzaville, le ${titre.dateDelivrance}`}</div>
            <div className="kaloma-titre-pour">{`POUR ${EDITEUR.marque}`}</div>
            <div className="kaloma-titre-fonction">{EDITEUR.titreSignataire}</div>
            <div className="kaloma-titre-visuels">
              <img src={EDITEUR.signature} alt="Signature de l'éditeur" height={76} />
              <img src={EDITEUR.cachet} alt="Cachet de l'éditeur" width={92} height={92} />
            </div>
            <div className="kaloma-titre-filet-or" aria-hidden="true" />
            <div className="kaloma-titre-nom">{EDITEUR.nomSignataire}</div>
          </div>
        </div>
        <div className="kaloma-modal-actions">
          <button type="button" className="kaloma-btn primaire" disabled={enCours} onClick={() => void telecharger()}>
            Télécharger en PDF officiel
          </button>
        </div>
      </div>
    </div>
  );
}
