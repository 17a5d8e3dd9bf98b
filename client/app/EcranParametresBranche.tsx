// Écran des paramètres branché par la coquille : l'écran (documents) reçoit la sauvegarde chiffrée (comptes)
// par son contrat, sans que les deux domaines ne s'importent.
import type { ProprietesParametres } from '../coeur/socle/contratsEcrans';
import { BoutonsSauvegarde } from '../comptes/sauvegarde/BoutonsSauvegarde';
import { EcranParametres } from '../documents/parametres/EcranParametres';

export function EcranParametresBranche(p: ProprietesParametres) {
  const utilisateur = p.compte?.identifiant || 'proprietaire';
  return (
    <EcranParametres
      {...p}
      rendreSauvegarde={(afficherMessage) => (
        <BoutonsSauvegarde
          structure={p.structure}
          utilisateur={utilisateur}
          afficherMessage={afficherMessage}
          surRestauree={(structure) => {
            if (structure) p.definirStructure(structure);
            p.recompter();
          }}
        />
      )}
    />
  );
}
