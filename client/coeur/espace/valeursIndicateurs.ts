import type { DefinitionModule } from '../catalogue/types';
import type { Fiche } from './liste/types';

// Valeurs des indicateurs d'un ensemble de fiches. La part de chaque fiche est calculée une fois et gardée avec
// elle (une fiche écrite est un objet neuf) : une frappe dans la recherche ne fait plus qu'additionner.

const parts = new Map<string, WeakMap<Fiche, Float64Array>>();

function partsDe(module: DefinitionModule): WeakMap<Fiche, Float64Array> {
  let p = parts.get(module.id);
  if (!p) parts.set(module.id, (p = new WeakMap()));
  return p;
}

/**
 * Mêmes valeurs que les formules du module sur `baseIndicateurs(visibles)` : les fiches réelles, ou toutes quand
 * l'ensemble n'a que des exemples ; sommes faites dans l'ordre des fiches.
 */
export function valeursIndicateurs(module: DefinitionModule, visibles: readonly Fiche[]): number[] {
  const indicateurs = module.indicateurs;
  const n = indicateurs.length;
  const connues = partsDe(module);
  const reelles = new Array<number>(n).fill(0);
  const exemples = new Array<number>(n).fill(0);
  let nombreReelles = 0;
  for (const f of visibles) {
    let p = connues.get(f);
    if (!p) {
      p = new Float64Array(n);
      for (let i = 0; i < n; i++) p[i] = indicateurs[i].parFiche(f);
      connues.set(f, p);
    }
    const cible = f.est_exemple === true ? exemples : reelles;
    if (cible === reelles) nombreReelles++;
    for (let i = 0; i < n; i++) cible[i] += p[i];
  }
  return nombreReelles === 0 ? exemples : reelles;
}
