import { useMemo } from 'react';
import { formaterMontant } from '../champs';
import type { DefinitionModule } from '../catalogue/types';
import { valeursIndicateurs } from './valeursIndicateurs';
import type { Fiche } from './liste/types';

/** `sommes` : les valeurs déjà additionnées par le moteur de la liste pour ces fiches. */
export function Indicateurs({ module, visibles, devise, sommes }: { module: DefinitionModule; visibles: readonly Fiche[]; devise: string; sommes?: readonly number[] }) {
  const valeurs = useMemo(
    () => (sommes && sommes.length === module.indicateurs.length ? sommes : valeursIndicateurs(module, visibles)),
    [module, visibles, sommes],
  );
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
