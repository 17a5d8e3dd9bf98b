// Hauteur des champs et écart libellé-champ, par profil (téléphone ou standard) et par compte.
import { cleFormAffichage } from '../../coeur/stockage/clesStockage';
import { ecrireStockage, lireJsonStockage } from '../../coeur/socle/stockageWeb';
import { profilTelephoneCourant } from '../../coeur/socle/disposition';

export interface AffichageFormulaires {
  hauteurChampPx: number;
  espacementLibellePx: number;
}

export const BORNES_HAUTEUR = { min: 40, max: 56 } as const;
export const BORNES_ECART = { min: 2, max: 16 } as const;

export function defautsProfil(telephone: boolean): AffichageFormulaires {
  return telephone ? { hauteurChampPx: 40, espacementLibellePx: 2 } : { hauteurChampPx: 44, espacementLibellePx: 8 };
}

function borner(v: number, bornes: { min: number; max: number }): number {
  return Math.min(bornes.max, Math.max(bornes.min, Math.round(v)));
}

/** Valeur manquante, non numérique ou nulle → défaut du profil, puis bornage. */
export function normaliserAffichage(brut: unknown, telephone: boolean): AffichageFormulaires {
  const defauts = defautsProfil(telephone);
  const o = brut !== null && typeof brut === 'object' ? (brut as Record<string, unknown>) : {};
  const nombre = (v: unknown, defaut: number) => (typeof v === 'number' && Number.isFinite(v) && v !== 0 ? v : defaut);
  return {
    hauteurChampPx: borner(nombre(o.hauteurChampPx, defauts.hauteurChampPx), BORNES_HAUTEUR),
    espacementLibellePx: borner(nombre(o.espacementLibellePx, defauts.espacementLibellePx), BORNES_ECART),
  };
}

export function lireAffichageFormulaires(compteId?: string, telephone = profilTelephoneCourant()): AffichageFormulaires {
  const duCompte = compteId ? lireJsonStockage('local', cleFormAffichage(telephone, compteId)) : null;
  const brut = duCompte ?? lireJsonStockage('local', cleFormAffichage(telephone));
  return normaliserAffichage(brut, telephone);
}

export function appliquerAffichageFormulaires(valeurs: AffichageFormulaires, compteId?: string, telephone = profilTelephoneCourant()): AffichageFormulaires {
  const bornees = {
    hauteurChampPx: borner(valeurs.hauteurChampPx, BORNES_HAUTEUR),
    espacementLibellePx: borner(valeurs.espacementLibellePx, BORNES_ECART),
  };
  const racine = document.documentElement.style;
  racine.setProperty('--kaloma-field-height', `${bornees.hauteurChampPx}px`);
  racine.setProperty('--kaloma-label-gap', `${bornees.espacementLibellePx}px`);
  const json = JSON.stringify(bornees);
  ecrireStockage('local', cleFormAffichage(telephone), json);
  if (compteId) ecrireStockage('local', cleFormAffichage(telephone, compteId), json);
  return bornees;
}
