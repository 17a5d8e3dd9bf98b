import type { TDocumentDefinitions } from 'pdfmake/interfaces';
import { definitionPdfTableau } from './definitionTableau';
import { lancerImpression, type PontImpressionMobile, type ResultatImpression } from './impression';
import { rendreDocumentA4Base64 } from './rendu';
import { pageImpressionHtml } from './pageImpression';
import { hoteParDefaut } from './hote';
import type { DocumentA4 } from './types';

export interface ResultatEnregistrement {
  ok: boolean;
  chemin?: string;
  message: string;
}

/** Les opérations de l'hôte dont le moteur a besoin (fournies par la couche hôte, remplaçables en test). */
export interface HoteDocuments {
  enregistrerFichier(nomFichier: string, typeMime: string, base64: string, ouvrirApres: boolean): Promise<ResultatEnregistrement>;
  pontImpressionMobile(): PontImpressionMobile | null;
}

/** « .pdf » ajouté sauf s'il y est déjà (en minuscules seulement). */
export function nomFichierPdf(nom: string): string {
  return nom.endsWith('.pdf') ? nom : `${nom}.pdf`;
}

export async function exporterDocumentPdf(
  doc: DocumentA4,
  nomFichier: string,
  ouvrirApres = true,
  hote: HoteDocuments = hoteParDefaut,
): Promise<ResultatEnregistrement & { definition: TDocumentDefinitions }> {
  const definition = definitionPdfTableau(doc);
  const base64 = await rendreDocumentA4Base64(doc);
  const resultat = await hote.enregistrerFichier(nomFichierPdf(nomFichier), 'application/pdf', base64, ouvrirApres);
  return { ...resultat, definition };
}

export async function imprimerDocument(
  doc: DocumentA4,
  hote: HoteDocuments = hoteParDefaut,
): Promise<ResultatImpression & { definition: TDocumentDefinitions }> {
  const orientation = doc.orientation ?? 'portrait';
  const complet = { ...doc, orientation };
  const definition = definitionPdfTableau(complet);
  const html = pageImpressionHtml(complet);
  const pont = hote.pontImpressionMobile();
  // Seul le pont mobile imprime le PDF ; la fenêtre imprime la page HTML : inutile de faire attendre le rendu.
  const base64 = pont ? await rendreDocumentA4Base64(complet) : '';
  const resultat = await lancerImpression(base64, html, doc.titre, orientation, pont);
  return { ...resultat, definition };
}
