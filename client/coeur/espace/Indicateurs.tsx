import { formaterMontant } from '../champs';
import type { DefinitionModule } from '../catalogue/types';
import { baseIndicateurs } from './liste/listeVisible';
import type { Fiche } from './liste/types';

export function Indicateurs({ module, visibles, devise }: { module: DefinitionModule; visibles: readonly Fiche[]; devise: string }) {
  const base = baseIndicateurs(visibles);
  return (
    <div className="kaloma-indicateurs">
      {module.indicateurs.map((ind) => {
        const valeur = ind.formule(base);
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
