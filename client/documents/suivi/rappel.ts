import { ADRESSE_WHATSAPP } from '../../coeur/socle/constantes';
import { fonctionHote, pontMobile } from '../../coeur/hote/detection';

/** Lien « click-to-chat » sans destinataire : c'est l'utilisateur qui choisit la mère-mentor dans WhatsApp. */
export function lienRappelSansDestinataire(texte: string): string {
  return `${ADRESSE_WHATSAPP}?text=${encodeURIComponent(texte)}`;
}

/** Ouvre le lien par l'hôte, sinon le pont mobile, sinon une nouvelle fenêtre ; ne lève jamais. */
export async function ouvrirRappel(texte: string): Promise<string> {
  const url = lienRappelSansDestinataire(texte);
  try {
    const invoquer = fonctionHote();
    if (invoquer) {
      await invoquer('ouvrir_url_externe', { url });
      return 'WhatsApp ouvert avec le rappel : choisissez la mère-mentor puis appuyez sur Envoyer.';
    }
    const pont = pontMobile();
    if (pont?.openWhatsApp) {
      await pont.openWhatsApp({ url });
      return 'WhatsApp ouvert avec le rappel : choisissez la mère-mentor puis appuyez sur Envoyer.';
    }
    window.open(url, '_blank', 'noopener,noreferrer');
    return 'Lien WhatsApp ouvert dans une nouvelle fenêtre : choisissez la mère-mentor puis envoyez.';
  } catch (e) {
    return `WhatsApp n'a pas pu être ouvert : ${e instanceof Error ? e.message : String(e)}`;
  }
}
