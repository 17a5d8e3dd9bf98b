// Branche la session du collaborateur dans React : reprise au démarrage, minuterie de 4 s, veille de 5 minutes.
import { useEffect, useRef, useState } from 'react';
import { useVeille, type ReglesVeille } from '../useVeille';
import type { ConflitWifi } from './echanges';
import { envoiParDefaut } from './reseau';
import { creerSessionCollaborateur, MESSAGE_DECONNEXION, type EtatSession, type SessionCollaborateur } from './session';

export const PERIODE_SYNCHRONISATION_MS = 4000;

export const VEILLE_COLLABORATEUR: ReglesVeille = {
  delaiMs: 300000,
  raisonInactivite: "Session Wi-Fi expirée après 5 minutes d'inactivité.",
  raisonArrierePlan: "Session Wi-Fi fermée après 5 minutes d'inactivité.",
};

export interface ModeCollaborateur {
  /** La reprise par le jeton gardé est finie (réussie ou non). */
  pret: boolean;
  etat: EtatSession;
  session: SessionCollaborateur;
  /** Bouton de bandeau, de l'en-tête ou des menus. */
  deconnecter(): void;
}

export function useSessionCollaborateur(
  actif: boolean,
  derniereActivite: { current: number },
  surConflits: (conflits: ConflitWifi[]) => void,
): ModeCollaborateur {
  const rappelConflits = useRef(surConflits);
  rappelConflits.current = surConflits;
  const [session] = useState(() => creerSessionCollaborateur({ envoyer: envoiParDefaut, surConflits: (c) => rappelConflits.current(c) }));
  const [etat, setEtat] = useState<EtatSession>(() => session.etat());
  const [pret, setPret] = useState(false);

  useEffect(() => session.abonner(setEtat), [session]);

  useEffect(() => {
    if (!actif) return;
    void session.reprendre().finally(() => {
      derniereActivite.current = Date.now();
      setPret(true);
    });
  }, [actif, session, derniereActivite]);

  const connecte = actif && etat.jeton !== '' && etat.compte !== null;
  useEffect(() => {
    if (!connecte) return;
    const minuterie = window.setInterval(() => {
      if (!session.occupe()) void session.synchroniser();
    }, PERIODE_SYNCHRONISATION_MS);
    return () => window.clearInterval(minuterie);
  }, [connecte, session]);

  useVeille(connecte, derniereActivite, (raison) => session.deconnecter(raison), VEILLE_COLLABORATEUR);

  return { pret, etat, session, deconnecter: () => session.deconnecter(MESSAGE_DECONNEXION) };
}
