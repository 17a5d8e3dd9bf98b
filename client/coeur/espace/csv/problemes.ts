import { echapperCelluleCsv, neutraliserCelluleCsv } from '../../champs';
import { nomFichierCsv } from './export';

/** Un problème d'une ligne du fichier importé, montré « Ligne <n> : <texte> ». */
export interface ProblemeImport {
  ligne: number;
  /** Libellé du champ en cause (vide pour un problème de toute la ligne). */
  champ: string;
  /** Texte lu dans la case, tel quel. */
  valeur: string;
  texte: string;
}

export const texteProbleme = (p: ProblemeImport): string => `Ligne ${p.ligne} : ${p.texte}`;

/** Liste des problèmes pour la personne qui tient le registre : même format que l'export (BOM, « ; », CR LF). */
export function csvProblemes(problemes: readonly ProblemeImport[]): string {
  const ligne = (cellules: unknown[]) => cellules.map((c) => echapperCelluleCsv(neutraliserCelluleCsv(c))).join(';');
  const lignes = [ligne(['Ligne', 'Champ', 'Valeur lue', 'Problème'])];
  for (const p of problemes) lignes.push(ligne([p.ligne, p.champ, p.valeur, p.texte]));
  return '\uFEFF' + lignes.join('\r\n');
}

/** "<module id>-problemes-import-<JJ-MM-AAAA>.csv" avec la date du jour. */
export const nomFichierProblemes = (idModule: string, maintenant: Date = new Date()): string =>
  nomFichierCsv(`${idModule}-problemes-import`, maintenant);
