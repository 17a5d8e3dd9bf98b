import { motOrientation } from './geometrie';
import type { Orientation } from './types';

export interface ResultatImpression {
  ok: boolean;
  message: string;
}

/** Ce que le pont mobile offre pour imprimer ; absent hors application mobile. */
export interface PontImpressionMobile {
  printPdf(options: { filename: string; base64: string; jobName: string; orientation: Orientation }): Promise<unknown>;
}

export const DELAI_IMPRESSION_MS = 180;
export const DELAI_RETRAIT_CADRE_MS = 3000;

function messageErreur(e: unknown): string {
  return e instanceof Error ? e.message : String(e);
}

function imprimerFenetre(fenetre: Window): ResultatImpression {
  try {
    fenetre.print();
  } catch {
    // L'impression de la fenêtre est le dernier recours : rien de plus à tenter.
  }
  return { ok: true, message: 'Fenêtre d\'impression ouverte.' };
}

function imprimerParCadre(html: string, fenetre: Window): ResultatImpression {
  const document = fenetre.document;
  let cadre: HTMLIFrameElement | null = null;
  try {
    cadre = document.createElement('iframe');
    cadre.setAttribute('aria-hidden', 'true');
    cadre.tabIndex = -1;
    cadre.style.cssText = 'position:fixed;right:0;bottom:0;width:0;height:0;border:0;visibility:hidden';
    document.body.appendChild(cadre);
    const docCadre = cadre.contentDocument ?? cadre.contentWindow?.document ?? null;
    if (!docCadre) {
      cadre.remove();
      return imprimerFenetre(fenetre);
    }
    docCadre.open();
    docCadre.write(html);
    docCadre.close();
    const cadreFixe = cadre;
    fenetre.setTimeout(() => {
      try {
        const fc = cadreFixe.contentWindow;
        if (!fc) throw new Error('cadre absent');
        fc.focus();
        fc.print();
      } catch {
        imprimerFenetre(fenetre);
      }
      fenetre.setTimeout(() => cadreFixe.remove(), DELAI_RETRAIT_CADRE_MS);
    }, DELAI_IMPRESSION_MS);
    return { ok: true, message: 'Aperçu d\'impression A4 envoyé vers l\'imprimante.' };
  } catch {
    cadre?.remove();
    return imprimerFenetre(fenetre);
  }
}

/**
 * Impression : le pont mobile imprime le PDF ; ailleurs (fenêtre de bureau, navigateur)
 * la page d'impression passe par un cadre invisible, avec la fenêtre entière en secours.
 */
export async function lancerImpression(
  base64: string,
  html: string,
  titre: string,
  orientation: Orientation,
  pontMobile: PontImpressionMobile | null = null,
  fenetre?: Window,
): Promise<ResultatImpression> {
  if (pontMobile) {
    try {
      await pontMobile.printPdf({ filename: `print-${Date.now()}.pdf`, base64, jobName: titre, orientation });
      return { ok: true, message: `Service d'impression Android ouvert (${motOrientation(orientation)}).` };
    } catch (e) {
      return { ok: false, message: `Impression Android impossible : ${messageErreur(e)}` };
    }
  }
  return imprimerParCadre(html, fenetre ?? window);
}
