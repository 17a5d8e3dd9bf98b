import { enregistrerFichier } from '../../hote';
import type { DefinitionModule } from '../../catalogue/types';
import { sauvegarderFiche, texteErreur } from '../donnees/ecriture';
import type { Fiche } from '../liste/types';
import type { ContexteModule } from '../types';
import { construireCsv, messageExport, nomFichierCsv, TYPE_CSV } from './export';
import { analyserCsv, decoderCsv, MESSAGE_CSV_ILLISIBLE, MESSAGE_CSV_REFUSE, messageImport } from './import';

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

/** Nombre de lignes importées (null : rien n'a été touché) et message final. */
export async function importerCsv(
  ctx: ContexteModule,
  fichier: Blob,
  peutEcrire: boolean,
  progression: (message: string) => void,
): Promise<{ importees: number | null; message: string }> {
  if (!peutEcrire) return { importees: null, message: MESSAGE_CSV_REFUSE };
  let texte: string | null;
  try {
    texte = decoderCsv(await fichier.arrayBuffer());
  } catch {
    texte = null;
  }
  if (texte === null) return { importees: null, message: MESSAGE_CSV_ILLISIBLE };
  const analyse = analyserCsv(texte, ctx.module);
  if (!analyse.ok) return { importees: null, message: analyse.message };
  // Le fichier est lu et découpé en entier avant la première écriture : un fichier illisible ne change rien.
  const total = analyse.lignes.length;
  const annoncer = (n: number) => progression(`Import CSV en cours : ${n} / ${total} ligne(s)…`);
  if (ctx.collaborateur && !ctx.formation) return importerLigneParLigne(ctx, analyse.lignes, annoncer);
  let importees = 0;
  for (let debut = 0; debut < total; debut += TAILLE_LOT) {
    const lot = analyse.lignes.slice(debut, debut + TAILLE_LOT);
    try {
      const { enregistrerFichesEnLot } = await import('../../stockage');
      await enregistrerFichesEnLot(ctx.module.table, lot, ctx.utilisateur, ctx.formation);
    } catch (e) {
      // Les lots déjà écrits restent entiers ; celui-ci n'a rien écrit.
      return { importees, message: `${messageImport(importees)} Import interrompu à la ligne ${debut + 1} : ${texteErreur(e)}` };
    }
    importees += lot.length;
    annoncer(importees);
    await laisserRespirer();
  }
  return { importees, message: messageImport(importees) };
}

/** Lignes écrites par transaction : assez pour amortir IndexedDB, assez peu pour garder la page fluide. */
export const TAILLE_LOT = 250;

const laisserRespirer = () => new Promise<void>((ok) => setTimeout(ok, 0));

/** Mode collaborateur : chaque ligne est une soumission à l'appareil maître, comme une saisie. */
async function importerLigneParLigne(
  ctx: ContexteModule,
  lignes: readonly Record<string, unknown>[],
  annoncer: (n: number) => void,
): Promise<{ importees: number; message: string }> {
  let importees = 0;
  for (let i = 0; i < lignes.length; i++) {
    const r = await sauvegarderFiche(ctx, lignes[i]);
    if (r.ok) importees++;
    if (i % 100 === 99) annoncer(i + 1);
  }
  return { importees, message: messageImport(importees) };
}
