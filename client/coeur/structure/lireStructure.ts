import { db } from '../stockage/base';
import { PARAMETRE_STRUCTURE } from '../stockage/clesStockage';
import { structureSurDefauts, type Structure } from './structure';

/** L'identité enregistrée posée sur les valeurs par défaut ; les défauts quand rien n'est enregistré. */
export async function lireStructure(): Promise<Structure> {
  const entree = await db.parametres.get(PARAMETRE_STRUCTURE);
  return structureSurDefauts(entree?.valeur);
}
