// Écran des paramètres branché par la coquille : l'écran (documents) reçoit la sauvegarde chiffrée (comptes)
// par son contrat, sans que les deux domaines ne s'importent.
import { useEffect, useRef } from 'react';
import type { ProprietesParametres } from '../coeur/socle/contratsEcrans';
import { BoutonsSauvegarde } from '../comptes/sauvegarde/BoutonsSauvegarde';
import { CarteSauvegardeAuto } from '../comptes/sauvegarde/CarteSauvegardeAuto';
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
      sectionsSupplementaires={[
        // La sauvegarde automatique garde la clé du poste : réservée au propriétaire.
        ...(p.compte?.role === 'proprietaire'
          ? [{ id: 'parametres-sauvegarde-auto', onglet: 'Sauvegarde', rendre: (afficherMessage: (m: string) => void) => <CarteSauvegardeAuto structure={p.structure} afficherMessage={afficherMessage} /> }]
          : []),
        ...(p.sectionsSupplementaires ?? []),
      ]}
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
