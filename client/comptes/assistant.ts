// Assistant de mise en route : validation, brouillon (jamais le PIN) et identité écrite.
import { CLE_ASSISTANT_BROUILLON } from '../coeur/stockage/clesStockage';
import { appliquerPays, structureParDefaut, type Structure } from '../coeur/structure';
export { filtrerPin } from './pin';
import { ecrireStockage, lireJsonStockage, retirerStockage } from '../coeur/socle/stockageWeb';

export interface SaisieAssistant {
  etape: 1 | 2;
  identifiant: string;
  pin: string;
  paysCode: string;
  nomOrganisme: string;
  villeSignature: string;
  signataireNom: string;
  signataireFonction: string;
}

export const SAISIE_INITIALE: SaisieAssistant = {
  etape: 1,
  identifiant: 'proprietaire',
  pin: '',
  paysCode: 'CG',
  nomOrganisme: '',
  villeSignature: 'Brazzaville',
  signataireNom: '',
  signataireFonction: 'Le Directeur',
};

/** `null` quand la saisie est valable, sinon le message à afficher. */
export function validerAssistant(saisie: Pick<SaisieAssistant, 'identifiant' | 'pin'>): string | null {
  if (saisie.identifiant.trim() === '') return "L'identifiant Propriétaire est obligatoire.";
  if (!/^\d{6}$/.test(saisie.pin)) return 'Le code PIN doit comporter exactement 6 chiffres.';
  return null;
}

/** Identité écrite par la mise en route, membre par membre. */
export function structureInitiale(saisie: SaisieAssistant): Structure {
  const avecPays = appliquerPays(structureParDefaut(), saisie.paysCode);
  return {
    nomOrganisme: saisie.nomOrganisme.trim() || 'Mon Entreprise',
    niveaux: [],
    paysCode: avecPays.paysCode,
    devise: avecPays.devise,
    mentionsDroite: avecPays.mentionsDroite,
    villeSignature: saisie.villeSignature.trim() || 'Brazzaville',
    signataireTitre: '',
    signataireNom: saisie.signataireNom.trim(),
    signataireFonction: saisie.signataireFonction.trim() || 'Le Responsable',
    afficherLogo: false,
    apposerSignature: false,
    apposerCachet: false,
  };
}

const CHAMPS_TEXTE = ['identifiant', 'nomOrganisme', 'paysCode', 'villeSignature', 'signataireNom', 'signataireFonction'] as const;

/** Brouillon sans le PIN. */
export function enregistrerBrouillon(saisie: SaisieAssistant): void {
  const brouillon: Record<string, unknown> = { etape: saisie.etape };
  for (const cle of CHAMPS_TEXTE) brouillon[cle] = saisie[cle];
  ecrireStockage('local', CLE_ASSISTANT_BROUILLON, JSON.stringify(brouillon));
}

/** Saisie initiale complétée par le brouillon ; chaque valeur n'est reprise que si son type convient. */
export function restaurerBrouillon(): SaisieAssistant {
  const saisie: SaisieAssistant = { ...SAISIE_INITIALE };
  const brut = lireJsonStockage('local', CLE_ASSISTANT_BROUILLON);
  if (brut === null || typeof brut !== 'object') return saisie;
  const o = brut as Record<string, unknown>;
  if (typeof o.etape === 'number') saisie.etape = o.etape === 2 ? 2 : 1;
  for (const cle of CHAMPS_TEXTE) {
    const v = o[cle];
    if (typeof v === 'string') saisie[cle] = v;
  }
  return saisie;
}

export function effacerBrouillon(): void {
  retirerStockage('local', CLE_ASSISTANT_BROUILLON);
}
