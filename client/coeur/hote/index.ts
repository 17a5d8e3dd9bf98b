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
