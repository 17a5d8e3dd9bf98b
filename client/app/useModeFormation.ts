// Drapeau du mode formation : en mémoire seulement (un rechargement repart en mode opérationnel).
import { useCallback, useState } from 'react';
import type { Navigation } from './useNavigation';

export interface ModeFormation {
  modeFormation: boolean;
  /** Passe en mode formation et ouvre le module, sans la fenêtre de sortie du formulaire en cours. */
  pratiquer(moduleId: string): void;
  /** « Revenir au mode opérationnel ». */
  quitterFormation(): void;
}

export function useModeFormation(navigation: Pick<Navigation, 'ouvrirModule' | 'signalerFormulaireModifie'>): ModeFormation {
  const [modeFormation, setModeFormation] = useState(false);
  const { ouvrirModule, signalerFormulaireModifie } = navigation;
  const pratiquer = useCallback(
    (moduleId: string) => {
      // Changer d'espace ferme le formulaire sans rien perdre (son brouillon reste) : pas de confirmation à demander.
      signalerFormulaireModifie(false);
      setModeFormation(true);
      ouvrirModule(moduleId);
    },
    [ouvrirModule, signalerFormulaireModifie],
  );
  const quitterFormation = useCallback(() => setModeFormation(false), []);
  return { modeFormation, pratiquer, quitterFormation };
}
