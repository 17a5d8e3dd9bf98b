// Enregistrement de l'identité de l'organisme : paramètre « structure » et entrée de journal ensemble.
import { db } from '../../coeur/stockage/base';
import { PARAMETRE_STRUCTURE } from '../../coeur/stockage/clesStockage';
import { ecrireEnSerie } from '../../coeur/stockage/ecriture';
import { mentionsPays, type Pays, type Structure } from '../../coeur/structure';

export const MESSAGE_IDENTITE_ENREGISTREE = 'Identité et préférences documentaires enregistrées.';
export const MESSAGE_VISUEL_IMPORTE = 'Visuel importé et activé pour vos documents A4.';
export const MESSAGE_VISUEL_ILLISIBLE = 'Impossible de charger ce fichier image.';
export const MESSAGE_RETOUR_MANUSCRIT = 'Retour au manuscrit activé : vos documents laissent un espace libre pour signature manuelle.';

/** Aucun champ n'est validé : l'identité est gardée telle que saisie. */
export async function enregistrerStructure(structure: Structure, utilisateur: string): Promise<Structure> {
  const copie: Structure = { ...structure, niveaux: [...(structure.niveaux ?? [])] };
  await ecrireEnSerie({
    tables: ['parametres'],
    utilisateur,
    preparer: async () => ({
      journal: { action: 'MAJ_PARAMETRES', cible: 'structure', details: copie.nomOrganisme },
      ecrire: async () => {
        await db.parametres.put({ cle: PARAMETRE_STRUCTURE, valeur: copie });
      },
    }),
  });
  return copie;
}

/** « Cameroun (+237 — FCFA) » dans la liste des pays. */
export function libellePays(p: Pays): string {
  return `${p.nom} (${p.indicatif} — ${p.deviseAffichee})`;
}

export { mentionsPays };
