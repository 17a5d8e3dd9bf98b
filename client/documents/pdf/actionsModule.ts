import type { DefinitionModule } from '../../coeur/catalogue/types';
import { orientationDe } from '../preferences/orientations';
import { construireDocumentModule, documentVierge, type ContexteDocuments, type FicheDocument } from './documentsModule';
import { exporterDocumentPdf, imprimerDocument, type HoteDocuments } from './export';
import { libelleOrientation, orientationSure } from './geometrie';
import { nomFichierDocument, nomFichierVierge } from './titres';
import { hoteParDefaut } from './hote';
import type { Orientation, StructureDocument, TypeDocument } from './types';

export interface ResultatAction {
  ok: boolean;
  message: string;
  chemin?: string;
}

export { titreDocumentEtat, titreDocumentFiche, titreDocumentSelection, nomFichierDocument, nomFichierVierge } from './titres';

function texteErreur(e: unknown): string {
  return e instanceof Error ? e.message : String(e);
}

/** Message de l'hôte suivi du libellé d'orientation, ou un texte de repli quand l'hôte n'a rien dit. */
function composer(r: { ok: boolean; message?: string }, o: Orientation, succes: string, echec: string): string {
  const libelle = libelleOrientation(o);
  if (r.message) return `${r.message} (${libelle})`;
  return r.ok ? `${succes} (${libelle}).` : echec;
}

export async function exporterPdfModule(
  ctx: ContexteDocuments,
  fiches: readonly FicheDocument[],
  titre: string,
  orientation: Orientation,
  type: TypeDocument,
  hote: HoteDocuments = hoteParDefaut,
): Promise<ResultatAction> {
  const o = orientationSure(orientation);
  try {
    const doc = construireDocumentModule(ctx, fiches, titre, o, type);
    const nom = type === 'vierge' ? nomFichierVierge(ctx.module.id, o) : nomFichierDocument(ctx.module.id, o);
    const r = await exporterDocumentPdf(doc, nom, true, hote);
    return { ok: r.ok, chemin: r.chemin, message: composer(r, o, 'Export PDF terminé', "Échec de l'export PDF.") };
  } catch (e) {
    return { ok: false, message: `Erreur export PDF : ${texteErreur(e)}` };
  }
}

export async function imprimerModule(
  ctx: ContexteDocuments,
  fiches: readonly FicheDocument[],
  titre: string,
  orientation: Orientation,
  type: TypeDocument,
  hote: HoteDocuments = hoteParDefaut,
): Promise<ResultatAction> {
  const o = orientationSure(orientation);
  try {
    const r = await imprimerDocument(construireDocumentModule(ctx, fiches, titre, o, type), hote);
    return { ok: r.ok, message: composer(r, o, 'Impression prête', 'Impression impossible.') };
  } catch (e) {
    return { ok: false, message: `Erreur impression : ${texteErreur(e)}` };
  }
}

/** Fiche vierge : l'orientation donnée, sinon le choix enregistré pour « vierge ». */
export async function genererFicheVierge(
  module: DefinitionModule,
  structure: StructureDocument,
  orientation?: Orientation,
  hote: HoteDocuments = hoteParDefaut,
): Promise<ResultatAction> {
  const o = orientation ?? orientationDe('vierge');
  try {
    const r = await exporterDocumentPdf(documentVierge(module, structure, o), nomFichierVierge(module.id, o), true, hote);
    return { ok: r.ok, chemin: r.chemin, message: composer(r, o, 'Fiche vierge PDF générée', 'Échec fiche vierge.') };
  } catch (e) {
    return { ok: false, message: `Erreur export PDF : ${texteErreur(e)}` };
  }
}
