import { APP, EDITEUR, VISUELS_APP } from '../../coeur/socle/constantes';
import './ecrans.css';

/** À propos : application, finalité, version et carte de l'éditeur. */
export function EcranAPropos() {
  return (
    <section className="kaloma-ecran kaloma-apropos">
      <div className="kaloma-apropos-visuels">
        <img className="kaloma-apropos-icone" src={VISUELS_APP.icone} alt="" width={58} height={58} />
        <span className="kaloma-apropos-plaque">
          <img src={EDITEUR.logo} alt="Logo de l'éditeur" height={44} />
        </span>
      </div>
      <h2>{`À propos — ${APP.nom}`}</h2>
      <p className="kaloma-muted kaloma-sans-marge">{`Version publique ${APP.version}`}</p>
      <p>{APP.finalite}</p>
      <p>
        Version publique : <strong>{APP.version}</strong>
      </p>
      <hr className="kaloma-filet" />
      <div className="kaloma-apropos-editeur">
        <h3>Éditeur officiel</h3>
        <p className="kaloma-apropos-devise">{EDITEUR.devise}</p>
        <p className="kaloma-apropos-pour">
          POUR <strong>{EDITEUR.marque}</strong>
        </p>
        <p className="kaloma-apropos-titre">{EDITEUR.titreSignataire}</p>
        <div className="kaloma-apropos-signature">
          <img src={EDITEUR.signature} alt="Signature de l'éditeur" height={64} />
          <img src={EDITEUR.cachet} alt="Cachet de l'éditeur" height={84} width={84} />
        </div>
        <div className="kaloma-apropos-degrade" aria-hidden="true" />
        <p className="kaloma-apropos-nom">{EDITEUR.nomSignataire}</p>
      </div>
    </section>
  );
}
