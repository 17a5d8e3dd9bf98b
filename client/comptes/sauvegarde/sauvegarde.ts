// Export et restauration de la sauvegarde chiffrée de toutes les fiches et de l'identité de l'organisme.
import { catalogue } from '../../coeur/catalogue/modules';
import { db } from '../../coeur/stockage/base';
import { restaurerTables } from '../../coeur/stockage/restauration';
import { APP } from '../../coeur/socle/constantes';
import { enregistrerFichier, type ResultatHote } from '../../coeur/hote/operations';
import { structureSurDefauts, type Structure } from '../../coeur/structure';
import { chiffrer, chiffrerAvecCle, dechiffrer, dechiffrerAvecCle, deriverCle, longueurPhrase, LONGUEUR_MIN_PHRASE, MESSAGE_PHRASE_COURTE_CHIFFREMENT, nouveauSel } from './chiffrement';
import { base64Enveloppe, depuisMembres, ITERATIONS_PAR_DEFAUT, lireEnveloppeBase64, lireMembres, type EnveloppeLue } from './enveloppe';
import { compresserGzip, decompresserGzip, estEnveloppeV2, lireMembresV2, texteEnveloppeV2, versBase64 } from './compact';
import { noterSauvegarde } from './etat';

export const MESSAGE_RESTAURATION_INVALIDE = 'Phrase secrète incorrecte ou fichier de sauvegarde invalide.';
export const MESSAGE_ECHEC_SAUVEGARDE = 'Échec de la sauvegarde.';
export const MESSAGE_RELECTURE_ECHOUEE = 'Échec de la sauvegarde : le fichier chiffré produit ne se relit pas.';
export const TYPE_SAUVEGARDE = 'application/json';

/** Préfixe court de l'application, en tête des noms de fichiers de sauvegarde. */
const PREFIXE_COURT = 'PTM';

export type EtapeSauvegarde = 'lecture' | 'derivation' | 'chiffrement' | 'relecture' | 'enregistrement' | 'dechiffrement' | 'restauration';

/** Texte de progression affiché dans le dialogue pendant le travail. */
export const TEXTES_ETAPES: Readonly<Record<EtapeSauvegarde, string>> = {
  lecture: 'Lecture des fiches…',
  derivation: 'Dérivation de la clé (PBKDF2)…',
  chiffrement: 'Chiffrement AES-256-GCM…',
  relecture: 'Relecture du fichier chiffré…',
  enregistrement: 'Enregistrement du fichier…',
  dechiffrement: 'Déchiffrement…',
  restauration: 'Restauration des tables…',
};

export type Suivi = (etape: EtapeSauvegarde) => void;

/** Rend la main à la page pour qu'elle reste réactive entre deux gros morceaux de travail. */
export const rendreLaMain = () => new Promise<void>((ok) => setTimeout(ok, 0));

export function nomFichierSauvegarde(instant: Date): string {
  return `${PREFIXE_COURT.toLowerCase()}-sauvegarde-${instant.getTime()}.kaloma.json`;
}

/** Contenu en clair : application, instant, identité, puis une table par module dans l'ordre du catalogue. */
export async function construireContenu(structure: Structure, instant: Date): Promise<string> {
  const contenu: Record<string, unknown> = {
    application: APP.identifiantPaquet,
    exporte_le: instant.toISOString(),
    structure,
  };
  for (const m of catalogue) contenu[m.table] = await db.fiches(m.table).toArray();
  return JSON.stringify(contenu);
}

/** Fichier compact : contenu compressé puis chiffré avec la clé donnée (nonce neuf), enveloppe d'une ligne. */
export async function produireFichierCompact(clair: Uint8Array, cle: CryptoKey, sel: Uint8Array, iterations: number): Promise<string> {
  const { iv, donnees } = await chiffrerAvecCle(await compresserGzip(clair), cle);
  return texteEnveloppeV2({ iterations, sel, iv, donnees });
}

/** Le texte d'un fichier compact se lit, se déchiffre avec la clé et redonne exactement ce clair. */
export async function relireFichierCompact(texte: string, cle: CryptoKey, clair: Uint8Array): Promise<boolean> {
  try {
    const membres = JSON.parse(texte) as Record<string, unknown>;
    const relu = await decompresserGzip(await dechiffrerAvecCle(lireMembresV2(membres), cle));
    return egaux(relu, clair);
  } catch {
    return false;
  }
}

export type ResultatExport = { fini: true; message: string; chemin?: string } | { fini: false; erreur: string };

export interface OptionsExport {
  phrase: string;
  structure: Structure;
  suivi?: Suivi;
  maintenant?: Date;
  /** Fichier compact (version 2) plutôt que le format d'origine. */
  compact?: boolean;
  enregistrer?: (nom: string, type: string, base64: string, ouvrirApres: boolean) => Promise<ResultatHote>;
}

function egaux(a: Uint8Array, b: Uint8Array): boolean {
  if (a.length !== b.length) return false;
  for (let i = 0; i < a.length; i++) if (a[i] !== b[i]) return false;
  return true;
}

/**
 * Lit, chiffre, relit le fichier produit avec la même clé, puis l'enregistre. `fini` faux : le dialogue reste
 * ouvert avec l'erreur ; `fini` vrai : le dialogue se ferme et le message va à l'écran.
 */
export async function exporterSauvegarde(o: OptionsExport): Promise<ResultatExport> {
  const suivi = o.suivi ?? (() => undefined);
  const instant = o.maintenant ?? new Date();
  let base64: string;
  try {
    suivi('lecture');
    const clair = new TextEncoder().encode(await construireContenu(o.structure, instant));
    if (o.compact) {
      if (longueurPhrase(o.phrase) < LONGUEUR_MIN_PHRASE) throw new Error(MESSAGE_PHRASE_COURTE_CHIFFREMENT);
      const sel = nouveauSel();
      suivi('derivation');
      const cle = await deriverCle(o.phrase, sel, ITERATIONS_PAR_DEFAUT);
      suivi('chiffrement');
      const texte = await produireFichierCompact(clair, cle, sel, ITERATIONS_PAR_DEFAUT);
      suivi('relecture');
      if (!(await relireFichierCompact(texte, cle, clair))) return { fini: false, erreur: MESSAGE_RELECTURE_ECHOUEE };
      base64 = versBase64(new TextEncoder().encode(texte));
      return await enregistrerExport(o, instant, base64, suivi);
    }
    const { enveloppe, cle } = await chiffrer(clair, o.phrase, undefined, {
      avantDerivation: () => suivi('derivation'),
      apresDerivation: () => suivi('chiffrement'),
    });
    await rendreLaMain();
    base64 = await base64Enveloppe(enveloppe, rendreLaMain);
    // Le fichier n'est annoncé créé que si ses octets exacts se relisent et se déchiffrent à l'identique.
    suivi('relecture');
    await rendreLaMain();
    let relu: Uint8Array;
    try {
      relu = await dechiffrerAvecCle(await lireEnveloppeBase64(base64, rendreLaMain), cle);
    } catch {
      return { fini: false, erreur: MESSAGE_RELECTURE_ECHOUEE };
    }
    if (!egaux(relu, clair)) return { fini: false, erreur: MESSAGE_RELECTURE_ECHOUEE };
  } catch (e) {
    const texte = e instanceof Error ? e.message : '';
    return { fini: false, erreur: texte || MESSAGE_ECHEC_SAUVEGARDE };
  }
  return enregistrerExport(o, instant, base64, suivi);
}

async function enregistrerExport(o: OptionsExport, instant: Date, base64: string, suivi: Suivi): Promise<ResultatExport> {
  suivi('enregistrement');
  const r = await (o.enregistrer ?? enregistrerFichier)(nomFichierSauvegarde(instant), TYPE_SAUVEGARDE, base64, false);
  if (!r.ok) return { fini: true, message: r.message };
  // Le rappel du tableau de bord compte aussi les sauvegardes manuelles ; un échec de cette note ne défait rien.
  await noterSauvegarde(instant, false).catch(() => undefined);
  return { fini: true, message: `Sauvegarde chiffrée AES-256-GCM créée. ${r.message}`, chemin: r.chemin };
}

const estObjet = (v: unknown): v is Record<string, unknown> => !!v && typeof v === 'object' && !Array.isArray(v);

/** Chaque table de module présente doit être une liste d'objets portant un `id` texte non vide. */
export function contenuValide(contenu: unknown): contenu is Record<string, unknown> {
  if (!estObjet(contenu)) return false;
  return catalogue.every((m) => {
    const lignes = contenu[m.table];
    if (lignes === undefined) return true;
    return Array.isArray(lignes) && lignes.every((l) => estObjet(l) && typeof l.id === 'string' && l.id !== '');
  });
}

export type ResultatRestaurationSauvegarde =
  | { fini: true; message: string; tables: number; lignes: number; structure?: Structure }
  | { fini: false; erreur: string };

export interface OptionsRestauration {
  /** Le fichier choisi, ou son texte. */
  texte: string | Blob;
  phrase: string;
  utilisateur: string;
  suivi?: Suivi;
}

/** Le texte du fichier (~8 fois les données au format d'origine) n'est tenu que le temps d'en lire l'enveloppe. */
async function lireFichier(fichier: string | Blob): Promise<EnveloppeLue> {
  const membres = await lireMembres(typeof fichier === 'string' ? fichier : await fichier.text(), rendreLaMain);
  return membres && typeof membres === 'object' && !Array.isArray(membres) && estEnveloppeV2(membres as Record<string, unknown>)
    ? lireMembresV2(membres as Record<string, unknown>)
    : depuisMembres(membres);
}

/** Toute erreur de lecture, de clé, d'étiquette, de contenu ou de la base donne le même message, et rien ne change. */
export async function restaurerSauvegarde(o: OptionsRestauration): Promise<ResultatRestaurationSauvegarde> {
  const suivi = o.suivi ?? (() => undefined);
  try {
    suivi('dechiffrement');
    await rendreLaMain();
    const enveloppe = await lireFichier(o.texte);
    const dechiffre = await dechiffrer(enveloppe, o.phrase, {
      avantDerivation: () => suivi('derivation'),
      apresDerivation: () => suivi('dechiffrement'),
    });
    const clair = enveloppe.compression === 'gzip' ? await decompresserGzip(dechiffre) : dechiffre;
    const contenu: unknown = JSON.parse(new TextDecoder('utf-8', { fatal: true }).decode(clair));
    if (!contenuValide(contenu)) return { fini: false, erreur: MESSAGE_RESTAURATION_INVALIDE };
    suivi('restauration');
    await rendreLaMain();
    const r = await restaurerTables(contenu, o.utilisateur);
    return {
      fini: true,
      message: `Sauvegarde restaurée : ${r.tablesRestaurees} module(s), ${r.lignesRestaurees} fiche(s).`,
      tables: r.tablesRestaurees,
      lignes: r.lignesRestaurees,
      ...(r.structure ? { structure: structureSurDefauts(r.structure) } : {}),
    };
  } catch {
    return { fini: false, erreur: MESSAGE_RESTAURATION_INVALIDE };
  }
}
