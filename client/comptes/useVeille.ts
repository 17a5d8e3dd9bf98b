// Veille d'inactivité du propriétaire : verrou après 15 min sans geste, ou 15 min fenêtre cachée.
import { useEffect, useRef } from 'react';

export const DELAI_INACTIVITE_MS = 900000;
export const PERIODE_CONTROLE_MS = 15000;
export const RAISON_INACTIVITE = "Verrouillage automatique après 15 minutes d'inactivité.";
export const RAISON_ARRIERE_PLAN = 'Verrouillage automatique après 15 minutes en arrière-plan.';

/** Décision pure d'un contrôle périodique. */
export function inactiviteEcoulee(derniereActivite: number, maintenant: number): boolean {
  return maintenant - derniereActivite >= DELAI_INACTIVITE_MS;
}

/**
 * Installée tant qu'un compte est déverrouillé ; `derniereActivite` est partagée avec le shell
 * (le déverrouillage la remet à maintenant).
 */
export function useVeille(active: boolean, derniereActivite: { current: number }, verrouiller: (raison: string) => void): void {
  const rappel = useRef(verrouiller);
  rappel.current = verrouiller;

  useEffect(() => {
    if (!active) return;
    let cacheeDepuis: number | null = null;
    const activite = () => {
      derniereActivite.current = Date.now();
    };
    const controle = window.setInterval(() => {
      if (inactiviteEcoulee(derniereActivite.current, Date.now())) rappel.current(RAISON_INACTIVITE);
    }, PERIODE_CONTROLE_MS);
    const visibilite = () => {
      if (document.visibilityState === 'hidden') {
        cacheeDepuis = Date.now();
      } else if (cacheeDepuis !== null) {
        const ecoule = Date.now() - cacheeDepuis;
        cacheeDepuis = null;
        if (ecoule >= DELAI_INACTIVITE_MS) rappel.current(RAISON_ARRIERE_PLAN);
      }
    };
    window.addEventListener('pointerdown', activite, true);
    window.addEventListener('keydown', activite, true);
    document.addEventListener('visibilitychange', visibilite);
    return () => {
      window.clearInterval(controle);
      window.removeEventListener('pointerdown', activite, true);
      window.removeEventListener('keydown', activite, true);
      document.removeEventListener('visibilitychange', visibilite);
    };
  }, [active, derniereActivite]);
}
