// Création du compte propriétaire : compte, identité et entrée INITIALISATION du journal.
import { db } from '../coeur/stockage/base';
import { PARAMETRE_STRUCTURE } from '../coeur/stockage/clesStockage';
import { ecrireEnSerie } from '../coeur/stockage/ecriture';
import type { Structure } from '../coeur/structure';
import type { Compte } from '../coeur/droits/compte';
import { genererSelHex, hacherSecret } from './securite';

export async function construireProprietaire(identifiant: string, pin: string, structure: Structure, maintenant = new Date()): Promise<Compte> {
  const sel_hex = genererSelHex();
  const pin_hash_hex = await hacherSecret(pin, sel_hex);
  return {
    id: crypto.randomUUID(),
    identifiant,
    nom_affiche: identifiant,
    nom_complet: structure.signataireNom || identifiant,
    role: 'proprietaire',
    sel_hex,
    pin_hash_hex,
    actif: true,
    cree_le: maintenant.toISOString(),
  };
}

/** Écrit le compte, l'identité et l'entrée INITIALISATION dans une seule transaction ; renvoie le compte créé. */
export async function creerProprietaire(identifiant: string, pin: string, structure: Structure): Promise<Compte> {
  // Le hachage (asynchrone, hors base) précède la transaction pour qu'elle ne se referme pas en route.
  const compte = await construireProprietaire(identifiant, pin, structure);
  await ecrireEnSerie({
    tables: ['comptes', 'parametres'],
    utilisateur: identifiant,
    preparer: async () => ({
      journal: { action: 'INITIALISATION', cible: 'appareil_maitre', details: structure.nomOrganisme },
      ecrire: async () => {
        await db.comptes.put({ ...compte });
        await db.parametres.put({ cle: PARAMETRE_STRUCTURE, valeur: structure });
      },
    }),
  });
  return compte;
}
