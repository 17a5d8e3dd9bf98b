// Écran « Équipe & Wi-Fi local » : partage sur le réseau local en haut, équipe et invitations en bas, une ligne de message.
import { useState } from 'react';
import type { ProprietesEcranSecondaire } from '../../coeur/socle/contratsEcrans';
import { DESTINATIONS } from '../../coeur/socle/destinations';
import { BoutonsPaquetSync } from '../synchronisation/BoutonsPaquetSync';
import { PanneauPartage } from '../partage/PanneauPartage';
import { construireInstantane } from '../partage/instantane';
import { CarteEquipe } from './CarteEquipe';
import './equipe.css';

export function EcranEquipe(props: ProprietesEcranSecondaire) {
  const [message, setMessage] = useState('');
  const { partage, compte, permissions, modeCollaborateur } = props;
  const titre = <h2>{DESTINATIONS.equipe.titreDefaut}</h2>;
  if (!partage || modeCollaborateur || !permissions.peutGererEquipe) return <section className="kaloma-ecran">{titre}</section>;
  const utilisateur = compte?.identifiant || 'proprietaire';
  return (
    <section className="kaloma-ecran kaloma-equipe">
      {titre}
      {message && (
        <div className="kaloma-alert-info" role="status">
          <span>{message}</span>
          <button type="button" className="kaloma-btn" onClick={() => setMessage('')}>
            Fermer
          </button>
        </div>
      )}
      <PanneauPartage
        partage={partage}
        utilisateur={utilisateur}
        estProprietaire={compte?.role === 'proprietaire'}
        construireInstantane={() => construireInstantane({ structure: partage.structure, invitations: partage.invitations })}
        surMessage={setMessage}
      />
      <CarteEquipe
        partage={partage}
        compte={compte}
        paysCode={partage.structure.paysCode}
        surMessage={setMessage}
        basDeCarte={<BoutonsPaquetSync {...props} surMessage={setMessage} />}
      />
    </section>
  );
}
