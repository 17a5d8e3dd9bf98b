// Lecture et écriture des comptes dans le stockage local.
import { db } from '../coeur/stockage/base';
import { commeCompte, type Compte } from '../coeur/droits/compte';

export async function lireComptes(): Promise<Compte[]> {
  const lignes = await db.comptes.toArray();
  return lignes.map(commeCompte).filter((c): c is Compte => c !== null);
}
