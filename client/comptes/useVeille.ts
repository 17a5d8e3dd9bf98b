// Veille d'inactivité du propriétaire : verrou après 15 min sans geste, ou 15 min fenêtre cachée.
import { useEffect, useRef } from 'react';

export const DELAI_INACTIVITE_MS = 900000;
export const PERIODE_CONTROLE_MS = 15000;
export const RAISON_INACTIVITE = "Verrouillage automatique après 15 minutes d'inactivité.";
export const RAISON_ARRIERE_PLAN = 'Verrouillage automatique après 15 minutes en arrière-plan.';

/** Délai et raisons d'une veille (propriétaire par défaut ; le collaborateur a les siens). */
export interface ReglesVeille {
  delaiMs: number;
  raisonInactivite: string;
  raisonArrierePlan: string;
}

export const VEILLE_PROPRIETAIRE: ReglesVeille = {
  delaiMs: DELAI_INACTIVITE_MS,
  raisonInactivite: RAISON_INACTIVITE,
  raisonArrierePlan: RAISON_ARRIERE_PLAN,
};

/** Décision pure d'un contrôle périodique. */
export function inactiviteEcoulee(derniereActivite: number, maintenant: number, delaiMs = DELAI_INACTIVITE_MS): boolean {
  return maintenant - derniereActivite >= delaiMs;
}

/**
 * Installée tant qu'un compte est déverrouillé ; `derniereActivite` est partagée avec le shell
 * (le déverrouillage la remet à maintenant).
 */
export function useVeille(
  active: boolean,
  derniereActivite: { current: number },
  verrouiller: (raison: string) => void,
  regles: ReglesVeille = VEILLE_PROPRIETAIRE,
): void {
  const rappel = useRef(verrouiller);
  rappel.current = verrouiller;

  useEffect(() => {
    if (!active) return;
    let cacheeDepuis: number | null = null;
    const activite = () => {
      derniereActivite.current = Date.now();
    };
    const controle = window.setInterval(() => {
      if (inactiviteEcoulee(derniereActivite.current, Date.now(), regles.delaiMs)) rappel.current(regles.raisonInactivite);
    }, PERIODE_CONTROLE_MS);
    const visibilite = () => {
      if (document.visibilityState === 'hidden') {
        cacheeDepuis = Date.now();
      } else if (cacheeDepuis !== null) {
        const ecoule = Date.now() - cacheeDepuis;
        cacheeDepuis = null;
        if (ecoule >= regles.delaiMs) rappel.current(regles.raisonArrierePlan);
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
  }, [active, derniereActivite, regles]);
}
