import type { DefinitionModule } from '../catalogue/types';
import type { Fiche } from './liste/types';

// Valeurs des indicateurs d'un ensemble de fiches, en un seul passage, pour une liste que le moteur n'a pas rendue
// (le moteur additionne lui-même les parts des fiches qu'il rend).

/**
 * Mêmes valeurs que les formules du module sur `baseIndicateurs(visibles)` : les fiches réelles, ou toutes quand
 * l'ensemble n'a que des exemples ; sommes faites dans l'ordre des fiches.
 */
export function valeursIndicateurs(module: DefinitionModule, visibles: readonly Fiche[]): number[] {
  const indicateurs = module.indicateurs;
  const n = indicateurs.length;
  const reelles = new Array<number>(n).fill(0);
  const exemples = new Array<number>(n).fill(0);
  let nombreReelles = 0;
  for (const f of visibles) {
    const exemple = f.est_exemple === true;
    const cible = exemple ? exemples : reelles;
    if (!exemple) nombreReelles++;
    for (let i = 0; i < n; i++) cible[i] += indicateurs[i].parFiche(f);
  }
  return nombreReelles === 0 ? exemples : reelles;
}
