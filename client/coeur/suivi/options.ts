import type { DefinitionModule } from '../catalogue/types';

/** Les choix d'un champ, lus dans le catalogue : les calculs n'écrivent aucun libellé d'option à la main. */
export function options(module: DefinitionModule, cle: string): readonly string[] {
  const champ = module.champs.find((c) => c.cle === cle);
  if (!champ?.options) throw new Error(`Champ sans options : ${module.id}.${cle}`);
  return champ.options;
}
