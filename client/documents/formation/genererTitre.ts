import { EDITEUR } from '../../coeur/socle/constantes';
import { texteErreur } from '../../coeur/hote/detection';
import { rendrePdfBase64 } from '../pdf/moteur';
import { hoteParDefaut } from '../pdf/hote';
import type { HoteDocuments, ResultatEnregistrement } from '../pdf/export';
import { definitionTitrePdf, type ImagesEditeur } from './definitionTitrePdf';
import { nomFichierTitre, type Titre } from './titre';

// Production du certificat ou du diplôme : rendu PDF, enregistrement et ouverture.

async function imageEnDataUrl(url: string): Promise<string | undefined> {
  try {
    const reponse = await fetch(url);
    if (!reponse.ok) return undefined;
    const blob = await reponse.blob();
    return await new Promise<string | undefined>((ok) => {
      const lecteur = new FileReader();
      lecteur.onload = () => ok(typeof lecteur.result === 'string' ? lecteur.result : undefined);
      lecteur.onerror = () => ok(undefined);
      lecteur.readAsDataURL(blob);
    });
  } catch {
    return undefined;
  }
}

/** Visuels de l'éditeur en PNG (la bibliothèque PDF ne lit que des images matricielles) ; un visuel illisible est omis. */
export async function chargerImagesEditeur(): Promise<ImagesEditeur> {
  const [logo, signature, cachet] = await Promise.all([
    imageEnDataUrl(EDITEUR.logoPng),
    imageEnDataUrl(EDITEUR.signaturePng),
    imageEnDataUrl(EDITEUR.cachetPng),
  ]);
  return { logo, signature, cachet };
}

export interface DependancesTitre {
  hote: HoteDocuments;
  images: () => Promise<ImagesEditeur>;
}

const dependancesParDefaut: DependancesTitre = { hote: hoteParDefaut, images: chargerImagesEditeur };

export async function genererTitrePdf(titre: Titre, dependances: DependancesTitre = dependancesParDefaut): Promise<ResultatEnregistrement> {
  try {
    const images = await dependances.images();
    const base64 = await rendrePdfBase64(definitionTitrePdf(titre, images));
    return await dependances.hote.enregistrerFichier(nomFichierTitre(titre), 'application/pdf', base64, true);
  } catch (e) {
    return { ok: false, message: `Génération du titre PDF impossible : ${texteErreur(e)}` };
  }
}
