import type { DefinitionModule } from '../../coeur/catalogue';

/** Libellés des champs obligatoires, ou les quatre premiers libellés quand aucun ne l'est. */
export function champsObligatoiresAide(module: DefinitionModule): string {
  const obligatoires = module.champs.filter((c) => c.obligatoire).map((c) => c.libelle);
  return (obligatoires.length > 0 ? obligatoires : module.champs.slice(0, 4).map((c) => c.libelle)).join(', ');
}

export function documentAide(module: DefinitionModule): string {
  return module.documents[0]?.nom ?? 'Document A4';
}
