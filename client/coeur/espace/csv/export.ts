import { echapperCelluleCsv, neutraliserCelluleCsv } from '../../champs';
import type { DefinitionChamp } from '../../catalogue/types';
import type { Fiche } from '../liste/types';

const BOM = '\uFEFF';

/** BOM, ligne des libellés complets (neutralisés eux aussi), une ligne par fiche dans l'ordre de la liste ; « ; » et CR LF. */
export function construireCsv(champs: readonly DefinitionChamp[], fiches: readonly Fiche[]): string {
  const lignes = [champs.map((c) => echapperCelluleCsv(neutraliserCelluleCsv(c.libelle))).join(';')];
  // Cellules neutralisées : un superviseur qui ouvre le fichier dans un tableur n'exécute aucune formule.
  for (const fiche of fiches) lignes.push(champs.map((c) => echapperCelluleCsv(neutraliserCelluleCsv(fiche[c.cle]))).join(';'));
  return BOM + lignes.join('\r\n');
}

/** "<module id>-<JJ-MM-AAAA>.csv" avec la date du jour. */
export function nomFichierCsv(idModule: string, maintenant: Date = new Date()): string {
  const jj = String(maintenant.getDate()).padStart(2, '0');
  const mm = String(maintenant.getMonth() + 1).padStart(2, '0');
  return `${idModule}-${jj}-${mm}-${maintenant.getFullYear()}.csv`;
}

export const TYPE_CSV = 'text/csv;charset=utf-8';

export function messageExport(nbLignes: number, sauvegarde: { ok: boolean; message: string }): string {
  return sauvegarde.ok ? `${nbLignes} ligne(s) CSV exportée(s). ${sauvegarde.message}` : sauvegarde.message;
}
