import { enregistrerFichier } from '../../hote';
import type { DefinitionModule } from '../../catalogue/types';
import { sauvegarderFiche, texteErreur } from '../donnees/ecriture';
import type { Fiche } from '../liste/types';
import type { ContexteModule } from '../types';
import { construireCsv, messageExport, nomFichierCsv, TYPE_CSV } from './export';
import { analyserParTranches, decoderCsv, formeCode, MESSAGE_CSV_ILLISIBLE, MESSAGE_CSV_REFUSE, messageImport, type AnalyseCsv, type LigneImport } from './import';
import { csvProblemes, nomFichierProblemes, type ProblemeImport } from './problemes';

/** Base64 d'un texte UTF-8, par tranches pour ne pas saturer la pile sur un gros fichier. */
export function base64Utf8(texte: string): string {
  const octets = new TextEncoder().encode(texte);
  let binaire = '';
  for (let i = 0; i < octets.length; i += 0x8000) binaire += String.fromCharCode(...octets.subarray(i, i + 0x8000));
  return btoa(binaire);
}

export async function exporterCsv(module: DefinitionModule, visibles: readonly Fiche[]): Promise<string> {
  try {
    const contenu = construireCsv(module.champs, visibles);
    const r = await enregistrerFichier(nomFichierCsv(module.id), TYPE_CSV, base64Utf8(contenu), false);
    return messageExport(visibles.length, r);
  } catch (e) {
    return texteErreur(e);
  }
}

const laisserRespirer = () => new Promise<void>((ok) => setTimeout(ok, 0));

/** Codes des fiches déjà enregistrées (exemples exclus : ils sont faits pour être effacés). */
export function codesDesFiches(module: DefinitionModule, fiches: readonly Fiche[]): Set<string> {
  const cle = module.champs[0].cle;
  const codes = new Set<string>();
  for (const f of fiches) if (!f.est_exemple && formeCode(f[cle]) !== '') codes.add(formeCode(f[cle]));
  return codes;
}

/**
 * Aperçu de l'import : le fichier entier est lu et vérifié, rien n'est écrit. L'analyse rend la main
 * entre ses tranches pour que la page reste fluide sur un gros fichier.
 */
export async function preparerImport(
  ctx: ContexteModule,
  fichier: Blob,
  peutEcrire: boolean,
  fiches: readonly Fiche[],
): Promise<AnalyseCsv> {
  if (!peutEcrire) return { ok: false, message: MESSAGE_CSV_REFUSE };
  try {
    const texte = decoderCsv(await fichier.arrayBuffer());
    const analyse = analyserParTranches(texte, ctx.module, codesDesFiches(ctx.module, fiches));
    for (;;) {
      const etape = analyse.next();
      if (etape.done) return etape.value;
      await laisserRespirer();
    }
  } catch {
    return { ok: false, message: MESSAGE_CSV_ILLISIBLE };
  }
}

/** Lignes écrites par transaction : assez pour amortir IndexedDB, assez peu pour garder la page fluide. */
export const TAILLE_LOT = 250;

/** Écriture des lignes retenues après l'aperçu : par lots, une entrée de journal par fiche. */
export async function importerLignes(
  ctx: ContexteModule,
  lignes: readonly LigneImport[],
  progression: (message: string) => void,
): Promise<{ importees: number; message: string }> {
  const total = lignes.length;
  const annoncer = (n: number) => progression(`Import CSV en cours : ${n} / ${total} ligne(s)…`);
  if (ctx.collaborateur && !ctx.formation) return importerLigneParLigne(ctx, lignes, annoncer);
  let importees = 0;
  for (let debut = 0; debut < total; debut += TAILLE_LOT) {
    const lot = lignes.slice(debut, debut + TAILLE_LOT);
    try {
      const { enregistrerFichesEnLot } = await import('../../stockage');
      await enregistrerFichesEnLot(ctx.module.table, lot.map((l) => l.valeurs), ctx.utilisateur, ctx.formation);
    } catch (e) {
      // Les lots déjà écrits restent entiers ; celui-ci n'a rien écrit.
      return { importees, message: `${messageImport(importees)} Import interrompu à la ligne ${lot[0].numero} : ${texteErreur(e)}` };
    }
    importees += lot.length;
    annoncer(importees);
    await laisserRespirer();
  }
  return { importees, message: messageImport(importees) };
}

/** Mode collaborateur : chaque ligne est une soumission à l'appareil maître, comme une saisie. */
async function importerLigneParLigne(
  ctx: ContexteModule,
  lignes: readonly LigneImport[],
  annoncer: (n: number) => void,
): Promise<{ importees: number; message: string }> {
  let importees = 0;
  for (let i = 0; i < lignes.length; i++) {
    const r = await sauvegarderFiche(ctx, lignes[i].valeurs);
    if (r.ok) importees++;
    if (i % 100 === 99) annoncer(i + 1);
  }
  return { importees, message: messageImport(importees) };
}

/** La liste des problèmes, enregistrée comme un export CSV (sans l'ouvrir). */
export async function enregistrerProblemes(module: DefinitionModule, problemes: readonly ProblemeImport[]): Promise<string> {
  try {
    const r = await enregistrerFichier(nomFichierProblemes(module.id), TYPE_CSV, base64Utf8(csvProblemes(problemes)), false);
    return r.ok ? `Liste des ${problemes.length} problème(s) enregistrée. ${r.message}` : r.message;
  } catch (e) {
    return texteErreur(e);
  }
}
