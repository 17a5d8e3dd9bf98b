// Écran équipe en attendant son contenu : titre, puis la carte inférieure avec les paquets de synchronisation.
import { useState } from 'react';
import type { ProprietesEcranSecondaire } from '../coeur/socle/contratsEcrans';
import { DESTINATIONS } from '../coeur/socle/destinations';
import { BoutonsPaquetSync } from '../comptes/synchronisation/BoutonsPaquetSync';
import { LigneMessage } from '../documents/ecrans/LigneMessage';

export function EquipeProvisoire(props: ProprietesEcranSecondaire) {
  const [message, setMessage] = useState('');
  return (
    <section className="kaloma-ecran">
      <h2>{DESTINATIONS.equipe.titreDefaut}</h2>
      {message && <LigneMessage message={message} fermer={() => setMessage('')} />}
      <div className="kaloma-card">
        <BoutonsPaquetSync {...props} surMessage={setMessage} />
      </div>
    </section>
  );
}
