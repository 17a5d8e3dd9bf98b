import type { Orientation } from '../pdf/types';
import { CLE_DOC_ORIENTATION as CLE_ORIENTATIONS_DOCUMENTS } from '../../coeur/stockage/clesStockage';
import { effacerTexte, ecrireTexte, lireTexte } from './stockageLocal';

export interface OrientationsDocuments {
  fiche: Orientation;
  liste: Orientation;
  vierge: Orientation;
  contrat: Orientation;
  derniere: Orientation;
}

export type CleOrientation = keyof OrientationsDocuments;

export const ORIENTATIONS_PAR_DEFAUT: Readonly<OrientationsDocuments> = Object.freeze({
  fiche: 'portrait',
  liste: 'landscape',
  vierge: 'landscape',
  contrat: 'portrait',
  derniere: 'portrait',
});

const MEMBRES = Object.keys(ORIENTATIONS_PAR_DEFAUT) as CleOrientation[];

function estOrientation(v: unknown): v is Orientation {
  return v === 'portrait' || v === 'landscape';
}

/** Chaque membre absent ou invalide reprend sa valeur par défaut, un par un. */
export function lireOrientations(): OrientationsDocuments {
  const resultat: OrientationsDocuments = { ...ORIENTATIONS_PAR_DEFAUT };
  const texte = lireTexte(CLE_ORIENTATIONS_DOCUMENTS);
  if (texte === null) return resultat;
  let brut: unknown;
  try {
    brut = JSON.parse(texte);
  } catch {
    return resultat;
  }
  if (brut === null || typeof brut !== 'object' || Array.isArray(brut)) return resultat;
  const objet = brut as Record<string, unknown>;
  for (const m of MEMBRES) if (estOrientation(objet[m])) resultat[m] = objet[m];
  return resultat;
}

export function orientationDe(type: CleOrientation): Orientation {
  return lireOrientations()[type];
}

export function enregistrerOrientation(type: CleOrientation, orientation: Orientation): OrientationsDocuments {
  const valeur: Orientation = orientation === 'landscape' ? 'landscape' : 'portrait';
  const suivant: OrientationsDocuments = { ...lireOrientations(), [type]: valeur, derniere: valeur };
  ecrireTexte(CLE_ORIENTATIONS_DOCUMENTS, JSON.stringify(suivant));
  return suivant;
}

export function reinitialiserOrientations(): OrientationsDocuments {
  effacerTexte(CLE_ORIENTATIONS_DOCUMENTS);
  return { ...ORIENTATIONS_PAR_DEFAUT };
}
