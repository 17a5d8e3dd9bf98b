import { useEffect, useState } from 'react';
import type { TablesModules } from '../../coeur/suivi/liens';
import { texteErreur } from '../../coeur/hote/detection';
import { chargerTables } from './donnees';

/**
 * Les cinq tables : celles reçues du poste maître en mode collaborateur (suivies à chaque nouvelle copie),
 * sinon la base locale relue à chaque ouverture de l'écran ; une erreur devient un message.
 */
export function useTablesSuivi(setMessage: (m: string) => void, recues?: TablesModules): TablesModules | null {
  const [locales, setLocales] = useState<TablesModules | null>(null);
  const collaborateur = recues !== undefined;
  useEffect(() => {
    if (collaborateur) return;
    let actif = true;
    chargerTables().then(
      (t) => actif && setLocales(t),
      (e) => {
        if (!actif) return;
        setLocales({});
        setMessage(`Erreur inattendue : ${texteErreur(e)}`);
      },
    );
    return () => {
      actif = false;
    };
  }, [setMessage, collaborateur]);
  return recues ?? locales;
}
