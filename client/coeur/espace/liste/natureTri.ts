import { estMontantChamp } from '../../champs';
import type { DefinitionModule } from '../../catalogue/types';
import type { NatureTri } from './types';

/** Façon de trier une colonne : montants et nombres en nombres, dates par jour, le reste en texte. */
export function natureTri(module: DefinitionModule, cle: string): NatureTri {
  const champ = module.champs.find((c) => c.cle === cle);
  if (!champ) return 'texte';
  if (estMontantChamp(champ.cle, champ.type) || champ.type === 'entier' || champ.type === 'decimal') return 'nombre';
  return champ.type === 'date' ? 'date' : 'texte';
}
