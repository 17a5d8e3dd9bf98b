// Conflits en attente d'arbitrage : mémoire seulement, ordre d'arrivée ; une recharge les perd.
import { useCallback, useMemo, useRef, useState } from 'react';
import type { ConflitEnAttente, ContratConflits } from '../coeur/socle/conflits';

export interface EtatConflits extends ContratConflits {
  liste: readonly ConflitEnAttente[];
  retirer(conflit: ConflitEnAttente): void;
  /** « Reporter » et retour global : tout est oublié, rien n'est appliqué ; vrai si la liste n'était pas vide. */
  reporter(): boolean;
}

export function useConflits(): EtatConflits {
  const [liste, setListe] = useState<readonly ConflitEnAttente[]>([]);
  // Lu par le retour global, installé une seule fois.
  const courante = useRef(liste);
  courante.current = liste;

  const ajouterConflits = useCallback((conflits: readonly ConflitEnAttente[]) => {
    if (conflits.length > 0) setListe((avant) => [...avant, ...conflits]);
  }, []);
  const retirer = useCallback((conflit: ConflitEnAttente) => setListe((avant) => avant.filter((c) => c !== conflit)), []);
  const reporter = useCallback(() => {
    if (courante.current.length === 0) return false;
    courante.current = [];
    setListe([]);
    return true;
  }, []);
  return useMemo(() => ({ liste, ajouterConflits, retirer, reporter }), [liste, ajouterConflits, retirer, reporter]);
}
