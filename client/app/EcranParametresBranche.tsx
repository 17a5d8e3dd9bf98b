// Écran des paramètres branché par la coquille : l'écran (documents) reçoit la sauvegarde chiffrée (comptes)
// par son contrat, sans que les deux domaines ne s'importent.
import { useEffect, useRef } from 'react';
import type { ProprietesParametres } from '../coeur/socle/contratsEcrans';
import { BoutonsSauvegarde } from '../comptes/sauvegarde/BoutonsSauvegarde';
import { EcranParametres } from '../documents/parametres/EcranParametres';

export function EcranParametresBranche(p: ProprietesParametres) {
  const utilisateur = p.compte?.identifiant || 'proprietaire';
  // Après une restauration qui remplace l'identité, l'échange attend qu'elle soit rendue.
  const echangeEnAttente = useRef(false);
  useEffect(() => {
    if (!echangeEnAttente.current) return;
    echangeEnAttente.current = false;
    p.declencherEchange?.();
  });
  return (
    <EcranParametres
      {...p}
      rendreSauvegarde={(afficherMessage) => (
        <BoutonsSauvegarde
          structure={p.structure}
          utilisateur={utilisateur}
          afficherMessage={afficherMessage}
          surRestauree={(structure) => {
            p.recompter();
            if (!structure) return p.declencherEchange?.();
            echangeEnAttente.current = true;
            p.definirStructure(structure);
          }}
        />
      )}
    />
  );
}
