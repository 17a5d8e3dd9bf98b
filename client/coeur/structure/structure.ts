import { mentionsPays, paysParCode } from './pays';

// Identité de l'organisme qui tient les registres (une par installation).

export interface Structure {
  nomOrganisme: string;
  niveaux: string[];
  paysCode: string;
  devise: string;
  mentionsDroite: string;
  villeSignature: string;
  signataireTitre: string;
  signataireNom: string;
  signataireFonction: string;
  afficherLogo: boolean;
  apposerSignature: boolean;
  apposerCachet: boolean;
  logoDataUrl?: string;
  signatureDataUrl?: string;
  cachetDataUrl?: string;
}

/** Valeurs par défaut ; une copie neuve à chaque appel, pour que personne ne modifie l'original. */
export function structureParDefaut(): Structure {
  return {
    nomOrganisme: 'Mon Entreprise',
    niveaux: [],
    paysCode: 'CG',
    devise: 'FCFA',
    mentionsDroite: 'République du Congo\nDevise : FCFA (XAF)',
    villeSignature: 'Brazzaville',
    signataireTitre: '',
    signataireNom: '',
    signataireFonction: 'Le Responsable',
    afficherLogo: false,
    apposerSignature: false,
    apposerCachet: false,
  };
}

/** La valeur stockée posée membre à membre sur les valeurs par défaut (un membre présent remplace le défaut en entier). */
export function structureSurDefauts(stockee: unknown): Structure {
  const resultat: Record<string, unknown> = { ...structureParDefaut() };
  if (stockee && typeof stockee === 'object' && !Array.isArray(stockee)) {
    for (const [cle, valeur] of Object.entries(stockee)) {
      if (valeur !== undefined) resultat[cle] = valeur;
    }
  }
  return resultat as unknown as Structure;
}

/** Copie avec le pays choisi : code, libellé de devise et mentions d'en-tête. */
export function appliquerPays(structure: Structure, code: string): Structure {
  const pays = paysParCode(code);
  return { ...structure, paysCode: pays.code, devise: pays.deviseAffichee, mentionsDroite: mentionsPays(pays) };
}
