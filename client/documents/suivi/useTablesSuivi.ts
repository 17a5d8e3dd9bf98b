import { useEffect, useState } from 'react';
import type { TablesModules } from '../../coeur/suivi/liens';
import { texteErreur } from '../../coeur/hote/detection';
import { chargerTables } from './donnees';

/** Les cinq tables, relues à chaque ouverture de l'écran ; une erreur devient un message. */
export function useTablesSuivi(setMessage: (m: string) => void): TablesModules | null {
  const [tables, setTables] = useState<TablesModules | null>(null);
  useEffect(() => {
    let actif = true;
    chargerTables().then(
      (t) => actif && setTables(t),
      (e) => {
        if (!actif) return;
        setTables({});
        setMessage(`Erreur inattendue : ${texteErreur(e)}`);
      },
    );
    return () => {
      actif = false;
    };
  }, [setMessage]);
  return tables;
}
