import { useMemo } from 'react';
import { formaterMontant } from '../champs';
import type { DefinitionModule } from '../catalogue/types';
import { valeursIndicateurs } from './valeursIndicateurs';
import type { Fiche } from './liste/types';

// Valeurs des derniers ensembles de fiches vus : un tri, un retour arrière dans la recherche ou un filtre remis
// retrouvent leurs sommes sans reparcourir des dizaines de milliers de fiches.
const ENSEMBLES_GARDES = 16;
const dejaCalculees = new Map<string, number[]>();

/**
 * `cleEnsemble` : nom de l'ensemble des fiches visibles (les sommes et comptes ne dépendent pas de l'ordre).
 */
export function Indicateurs({
  module,
  visibles,
  devise,
  cleEnsemble = '',
  sommes,
}: {
  module: DefinitionModule;
  visibles: readonly Fiche[];
  devise: string;
  cleEnsemble?: string;
  /** Sommes déjà faites par le moteur de la liste pour ces fiches. */
  sommes?: readonly number[];
}) {
  const valeurs = useMemo(() => {
    if (sommes && sommes.length === module.indicateurs.length) return sommes;
    const connues = cleEnsemble ? dejaCalculees.get(cleEnsemble) : undefined;
    if (connues && connues.length === module.indicateurs.length) return connues;
    const calculees = valeursIndicateurs(module, visibles);
    if (cleEnsemble) {
      dejaCalculees.set(cleEnsemble, calculees);
      if (dejaCalculees.size > ENSEMBLES_GARDES) dejaCalculees.delete(dejaCalculees.keys().next().value as string);
    }
    return calculees;
  }, [module, visibles, cleEnsemble, sommes]);
  return (
    <div className="kaloma-indicateurs">
      {module.indicateurs.map((ind, i) => {
        const valeur = valeurs[i];
        return (
          <div key={ind.libelle} className="kaloma-card kaloma-indicateur">
            <span className="kaloma-indicateur-libelle">{ind.libelle}</span>
            <strong className="kaloma-indicateur-valeur">{ind.estMontant ? formaterMontant(valeur, devise) : String(valeur)}</strong>
          </div>
        );
      })}
    </div>
  );
}
