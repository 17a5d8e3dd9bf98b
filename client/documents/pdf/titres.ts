import type { DefinitionModule } from '../../coeur/catalogue/types';
import { orientationSure } from './geometrie';
import type { Orientation } from './types';

// Titres et noms de fichier des documents de l'espace de travail.

export const titreDocumentFiche = (m: DefinitionModule): string => m.objetCentral;
export const titreDocumentSelection = (m: DefinitionModule): string => `${m.nom} — Sélection`;
export const titreDocumentEtat = (m: DefinitionModule): string => `État — ${m.nom}`;
export const titreFicheVierge = (m: DefinitionModule): string => `Fiche de saisie vierge — ${m.nom}`;

export function nomFichierDocument(idModule: string, orientation: Orientation, maintenantMs = Date.now()): string {
  return `${idModule}-${orientationSure(orientation)}-${maintenantMs}.pdf`;
}

export function nomFichierVierge(idModule: string, orientation: Orientation): string {
  return `fiche-vierge-${idModule}-${orientationSure(orientation)}.pdf`;
}
