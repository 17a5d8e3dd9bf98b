import { useCallback, useState } from 'react';
import type { Navigation } from './useNavigation';

/** Fiche à ouvrir dans un module depuis un autre écran : gardée jusqu'à ce que l'espace du module l'ait ouverte. */
export function useFicheDemandee(navigation: Navigation) {
  const [demande, setDemande] = useState<{ moduleId: string; id: string } | null>(null);
  const { ouvrirModule } = navigation;
  const ouvrirFiche = useCallback(
    (moduleId: string, id: string) => {
      setDemande({ moduleId, id });
      ouvrirModule(moduleId);
    },
    [ouvrirModule],
  );
  const { etat } = navigation;
  const pourEspace = demande && etat.ecran === 'module' && etat.moduleId === demande.moduleId ? demande.id : undefined;
  const consommer = useCallback(() => setDemande(null), []);
  return { ouvrirFiche, ficheDemandee: pourEspace, consommer };
}
