import { Icone } from '../coeur/icones/Icone';
import type { Destination } from '../coeur/socle/destinations';
import { demanderRetour } from './evenementsRetour';

/** Barre contextuelle (téléphone) des destinations secondaires : Retour, titre, Accueil. */
export function BarreContextuelle({ destination, allerAccueil }: { destination: Destination; allerAccueil(): void }) {
  return (
    <div className="kaloma-barre-contextuelle kaloma-no-print">
      <button type="button" className="kaloma-btn" onClick={demanderRetour}>
        <Icone nom="chevron-gauche" taille={18} />
        Retour
      </button>
      <p className="kaloma-barre-contextuelle-titre">{destination.titreDefaut}</p>
      {destination.afficherBoutonAccueil ? (
        <button type="button" className="kaloma-btn" onClick={allerAccueil}>
          <Icone nom="accueil" taille={18} />
          Accueil
        </button>
      ) : (
        <span className="kaloma-barre-contextuelle-vide" aria-hidden="true" />
      )}
    </div>
  );
}
