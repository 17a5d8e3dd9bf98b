// Dossier des documents du poste de bureau : dossier choisi par compte, avis unique quand les documents vont
// dans OneDrive, et document gardé quand l'écriture a échoué (rien n'est perdu, un nouvel essai est proposé).
import { fonctionHote, texteErreur } from './detection';

const CLE_DOSSIER = (compteId: string) => `kaloma.dossierDocuments.${compteId}`;

export const AVIS_ONEDRIVE =
  "Ce dossier est synchronisé par OneDrive : les documents enregistrés ici seront aussi copiés dans le nuage de Microsoft. Pour les garder sur ce poste seulement, choisissez un autre dossier dans Paramètres › Dossier des documents.";

export interface InfosDossierDocuments {
  dossier: string;
  onedrive: boolean;
}

export interface DocumentEnAttente {
  nomFichier: string;
  typeMime: string;
  contenuBase64: string;
  ouvrirApres: boolean;
  message: string;
}

let compteCourant: string | null = null;
let avisOneDriveDonne = false;
// Où vont les documents du compte ouvert : lu à l'ouverture du compte et à chaque choix de dossier, pour que
// l'enregistrement lui-même ne fasse aucun appel de plus.
let infosCourantes: InfosDossierDocuments | null = null;
let enAttente: DocumentEnAttente | null = null;
const abonnes = new Set<() => void>();

function stockage(): Storage | null {
  try {
    return globalThis.localStorage ?? null;
  } catch {
    return null;
  }
}

/** Le compte ouvert : son dossier choisi vaut pour ses enregistrements. */
export function definirCompteDocuments(compteId: string | null | undefined, dossierApp: string): Promise<void> {
  compteCourant = compteId ?? null;
  return rafraichirInfos(dossierApp);
}

async function rafraichirInfos(dossierApp: string): Promise<void> {
  const compte = compteCourant;
  const infos = await lireDossierDocuments(dossierApp, compte);
  if (compte === compteCourant) infosCourantes = infos;
}

/** Dossier choisi par ce compte (ou le compte ouvert) ; vide : Documents du poste. */
export function dossierChoisi(compteId: string | null = compteCourant): string {
  if (!compteId) return '';
  try {
    return stockage()?.getItem(CLE_DOSSIER(compteId)) ?? '';
  } catch {
    return '';
  }
}

export function memoriserDossierChoisi(compteId: string, dossier: string, dossierApp: string): Promise<void> {
  try {
    if (dossier) stockage()?.setItem(CLE_DOSSIER(compteId), dossier);
    else stockage()?.removeItem(CLE_DOSSIER(compteId));
  } catch {
    // Stockage indisponible : le choix vaut jusqu'au rechargement seulement.
  }
  return compteId === compteCourant ? rafraichirInfos(dossierApp) : Promise.resolve();
}

/** Arguments de l'hôte : le dossier choisi n'est passé que s'il existe. */
export function argumentsDossier(compteId: string | null = compteCourant): { dossierBase?: string } {
  const d = dossierChoisi(compteId);
  return d ? { dossierBase: d } : {};
}

/** Où vont les documents, selon l'hôte de bureau ; `null` sans hôte ou réponse illisible. */
export async function lireDossierDocuments(dossierApp: string, compteId: string | null = compteCourant): Promise<InfosDossierDocuments | null> {
  const invoquer = fonctionHote();
  if (!invoquer) return null;
  try {
    const brut: unknown = JSON.parse(String(await invoquer('dossier_documents', { dossierApp, ...argumentsDossier(compteId) })));
    const o = (brut ?? {}) as Record<string, unknown>;
    return typeof o.dossier === 'string' ? { dossier: o.dossier, onedrive: o.onedrive === true } : null;
  } catch {
    return null;
  }
}

/** Vérifie qu'on peut écrire dans ce dossier (vrai fichier d'essai) ; rend le chemin retenu ou un message. */
export async function verifierDossierDocuments(dossier: string): Promise<{ ok: true; dossier: string } | { ok: false; message: string }> {
  const invoquer = fonctionHote();
  if (!invoquer) return { ok: false, message: "Le choix du dossier des documents n'existe que dans l'application de bureau." };
  try {
    return { ok: true, dossier: String(await invoquer('verifier_dossier_sauvegardes', { dossier: dossier.trim() })) };
  } catch (e) {
    return { ok: false, message: `Dossier refusé : ${texteErreur(e)}` };
  }
}

/** Avis OneDrive : une seule fois par session, au premier enregistrement qui y va. */
export function avisOneDriveUneFois(): string {
  if (avisOneDriveDonne || !infosCourantes?.onedrive) return '';
  avisOneDriveDonne = true;
  return AVIS_ONEDRIVE;
}

export function documentEnAttente(): DocumentEnAttente | null {
  return enAttente;
}

export function garderDocument(document: DocumentEnAttente | null): void {
  enAttente = document;
  for (const f of abonnes) f();
}

export function suivreDocumentEnAttente(f: () => void): () => void {
  abonnes.add(f);
  return () => abonnes.delete(f);
}

/** Pour les tests : nouvelle session. */
export function reinitialiserDocumentsPoste(): void {
  compteCourant = null;
  avisOneDriveDonne = false;
  infosCourantes = null;
  enAttente = null;
}
