import type { DocumentA4, StructureDocument } from '../types';

// Document d'essai : des textes piégeux (<, &, guillemets, accents) pour voir qu'ils sortent tels quels.

/** Vraie image PNG d'un pixel (le moteur écarte une image dont la structure est incomplète). */
export const PNG_1PX = 'data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg==';

export const structureTest: StructureDocument = {
  nomOrganisme: 'CSI Maternité <Makélékélé> & "Fils"',
  niveaux: ['Ministère de la Santé', '', 'District sanitaire n° 3'],
  mentionsDroite: 'République du Congo\nDevise : FCFA (XAF)',
  villeSignature: 'Brazzaville',
  signataireTitre: 'Dr',
  signataireNom: 'Mbemba',
  signataireFonction: 'Médecin-chef',
  afficherLogo: false,
  apposerSignature: false,
  apposerCachet: false,
};

export function documentTest(modif: Partial<DocumentA4> = {}): DocumentA4 {
  return {
    titre: 'État — Dossiers mères',
    reference: 'PTME-2026-001',
    dateDocument: '13/12/2026',
    structure: structureTest,
    entetes: ['A', 'B', 'C'],
    lignes: [
      ['1', '2', '3'],
      ['4', '5', '6'],
      ['7', '8', '9'],
    ],
    alignements: ['left', 'center', 'right'],
    signable: true,
    ...modif,
  };
}
