import { module1 } from './module1';
import { module2 } from './module2';
import { module3 } from './module3';
import { module4 } from './module4';
import { module5 } from './module5';
import type { DefinitionChamp, DefinitionModule } from './types';

export { module1, module2, module3, module4, module5 };

/** Le catalogue ordonné des cinq modules. */
export const catalogue: readonly DefinitionModule[] = [module1, module2, module3, module4, module5];

/** Noms des cinq tables de fiches, dans l'ordre du catalogue. */
export const tablesModules: readonly string[] = catalogue.map((m) => m.table);

/** Module par `id` ; un identifiant inconnu mène au premier module (navigation). */
export function moduleParId(id: string | null | undefined): DefinitionModule {
  return catalogue.find((m) => m.id === id) ?? module1;
}

/** Module par nom de table (instantanés, synchronisation, conflits) ; `undefined` si la table est inconnue. */
export function moduleParTable(table: string | null | undefined): DefinitionModule | undefined {
  return catalogue.find((m) => m.table === table);
}

export function estTableModule(table: string): boolean {
  return tablesModules.includes(table);
}

/** L'unique champ `statut` du module. */
export function champStatut(module: DefinitionModule): DefinitionChamp {
  const champ = module.champs.find((c) => c.type === 'statut');
  if (!champ) throw new Error(`Module ${module.id} sans champ statut`);
  return champ;
}
