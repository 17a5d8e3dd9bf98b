// Morceau du shell propre au mode collaborateur : session, compte et structure venus du maître,
// tables de travail, comptages, soumission et déconnexion.
import { useCallback, useMemo } from 'react';
import { catalogue } from '../coeur/catalogue/modules';
import type { ChangementCollaborateur } from '../coeur/socle/contratsEcrans';
import type { ConflitWifi } from '../comptes/collaborateur/echanges';
import { useSessionCollaborateur } from '../comptes/collaborateur/useSessionCollaborateur';

export function useModeCollaborateur(actif: boolean, derniereActivite: { current: number }, surConflits: (conflits: ConflitWifi[]) => void) {
  const mode = useSessionCollaborateur(actif, derniereActivite, surConflits);
  const { etat, session } = mode;

  const comptages = useMemo(() => {
    const c: Record<string, number> = {};
    for (const m of catalogue) c[m.id] = (etat.tables[m.table] ?? []).filter((f) => f.est_formation !== true).length;
    return c;
  }, [etat.tables]);

  const soumettre = useCallback((changement: ChangementCollaborateur) => session.soumettre(changement), [session]);
  const synchroniser = useCallback(() => void session.synchroniser(), [session]);

  return {
    ...mode,
    comptages,
    soumettre,
    synchroniser,
    connecte: actif && etat.compte !== null && etat.jeton !== '',
  };
}
