export {
  typeHote,
  hotePresent,
  fonctionHote,
  pontMobile,
  fenetreSansJeton,
  NOM_FONCTION_HOTE,
  NOM_PONT_MOBILE,
  MESSAGE_FENETRE_SANS_JETON,
  texteErreur,
} from './detection';
export type { TypeHote, PontMobile, FonctionHote } from './detection';
export { enregistrerFichier, ouvrirWhatsApp, lienWhatsApp, nomDossierApp, MESSAGE_WHATSAPP } from './operations';
export type { ResultatHote } from './operations';
export * from './serveurLan';
export { dossierSauvegardesHote, MESSAGE_SANS_HOTE } from './dossierSauvegardes';
export type { DossierSauvegardes, Reponse } from './dossierSauvegardes';
export {
  AVIS_ONEDRIVE,
  definirCompteDocuments,
  dossierChoisi,
  memoriserDossierChoisi,
  lireDossierDocuments,
  verifierDossierDocuments,
  documentEnAttente,
  garderDocument,
  suivreDocumentEnAttente,
} from './documentsPoste';
export type { InfosDossierDocuments, DocumentEnAttente } from './documentsPoste';
export { lireEtatPareFeu, autoriserPareFeu } from './pareFeu';
export type { EtatPareFeu } from './pareFeu';
