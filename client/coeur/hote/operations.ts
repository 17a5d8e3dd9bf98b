// Opérations de l'hôte : enregistrer un fichier, partager sur WhatsApp. Jamais d'exception vers l'écran.
import { ADRESSE_WHATSAPP, APP } from '../socle/constantes';
import { fonctionHote, pontMobile, texteErreur } from './detection';
import { argumentsDossier, avisOneDriveUneFois, garderDocument } from './documentsPoste';

export interface ResultatHote {
  ok: boolean;
  message: string;
  chemin?: string;
}

/** Nom de dossier sans accents ni caractères hors lettres, chiffres, espace, « _ » et « - ». */
export function nomDossierApp(nom: string = APP.nom): string {
  const propre = nom
    .normalize('NFD')
    .replace(/\p{M}/gu, '')
    .replace(/[^\p{L}\p{N} _-]/gu, '')
    .trim();
  return propre || 'KALOMA';
}

export async function enregistrerFichier(nomFichier: string, typeMime: string, contenuBase64: string, ouvrirApres = false): Promise<ResultatHote> {
  const invoquer = fonctionHote();
  if (invoquer) {
    try {
      const chemin = String(await invoquer('enregistrer_fichier_local', { dossierApp: nomDossierApp(), nomFichier, contenuBase64, ouvrirApres, ...argumentsDossier() }));
      garderDocument(null);
      const avis = avisOneDriveUneFois();
      return { ok: true, chemin, message: `Fichier enregistré dans : ${chemin}${avis ? ` ${avis}` : ''}` };
    } catch (e) {
      // Rien n'est perdu : le document reste gardé dans la page, un nouvel essai est proposé.
      const message = `Échec d'enregistrement Windows : ${texteErreur(e)}`;
      garderDocument({ nomFichier, typeMime, contenuBase64, ouvrirApres, message });
      return { ok: false, message };
    }
  }
  const pont = pontMobile();
  if (pont?.saveFile) {
    try {
      const r = await pont.saveFile({ filename: nomFichier, mimeType: typeMime, base64: contenuBase64, folder: nomDossierApp(), openAfter: ouvrirApres });
      const chemin = String(r?.path ?? '');
      return { ok: true, chemin, message: `Fichier enregistré dans : ${chemin}` };
    } catch (e) {
      return { ok: false, message: `Échec d'enregistrement Android : ${texteErreur(e)}` };
    }
  }
  return telecharger(nomFichier, typeMime, contenuBase64);
}

/** Caractères Base64 décodés par tâche (multiple de 4) : un gros fichier ne fige pas la page. */
const TRANCHE_BASE64 = 1024 * 1024;

async function telecharger(nomFichier: string, typeMime: string, contenuBase64: string): Promise<ResultatHote> {
  try {
    const morceaux: Uint8Array[] = [];
    for (let debut = 0; debut < contenuBase64.length; debut += TRANCHE_BASE64) {
      if (debut > 0) await new Promise((ok) => setTimeout(ok, 0));
      const binaire = atob(contenuBase64.slice(debut, debut + TRANCHE_BASE64));
      const octets = new Uint8Array(binaire.length);
      for (let i = 0; i < binaire.length; i++) octets[i] = binaire.charCodeAt(i);
      morceaux.push(octets);
    }
    const url = URL.createObjectURL(new Blob(morceaux as BlobPart[], { type: typeMime }));
    const lien = document.createElement('a');
    lien.href = url;
    lien.download = nomFichier;
    lien.style.display = 'none';
    document.body.appendChild(lien);
    lien.click();
    lien.remove();
    setTimeout(() => URL.revokeObjectURL(url), 1500);
    return { ok: true, message: `Fichier « ${nomFichier} » téléchargé.` };
  } catch (e) {
    return { ok: false, message: `Échec du téléchargement : ${texteErreur(e)}` };
  }
}

export const MESSAGE_WHATSAPP = "WhatsApp s'est ouvert avec votre message : appuyez sur Envoyer dans WhatsApp.";

/**
 * Lien « click-to-chat » : le numéro (chiffres seuls) puis le texte encodé. Sans numéro, aucun
 * destinataire n'est inventé : WhatsApp demande à qui envoyer (une fiche confidentielle ne part
 * jamais vers un numéro que personne n'a choisi).
 */
export function lienWhatsApp(texte: string, numero?: string): string {
  const chiffres = (numero ?? '').replace(/\D/g, '');
  return `${ADRESSE_WHATSAPP}${chiffres}?text=${encodeURIComponent(texte)}`;
}

/** Un hôte qui échoue passe la main au suivant (pont mobile, puis nouvelle fenêtre). */
export async function ouvrirWhatsApp(texte: string, numero?: string): Promise<ResultatHote> {
  const url = lienWhatsApp(texte, numero);
  const invoquer = fonctionHote();
  let fait = false;
  if (invoquer) {
    try {
      await invoquer('ouvrir_url_externe', { url });
      fait = true;
    } catch {
      fait = false;
    }
  }
  const pont = pontMobile();
  if (!fait && pont?.openWhatsApp) {
    try {
      await pont.openWhatsApp({ url });
      fait = true;
    } catch {
      fait = false;
    }
  }
  if (!fait) {
    try {
      window.open(url, '_blank', 'noopener,noreferrer');
    } catch {
      // La page reste utilisable même si la fenêtre est refusée.
    }
  }
  return { ok: true, message: MESSAGE_WHATSAPP };
}
