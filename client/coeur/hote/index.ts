export { typeHote, hotePresent, fonctionHote, pontMobile, NOM_FONCTION_HOTE, NOM_PONT_MOBILE, texteErreur } from './detection';
export type { TypeHote, PontMobile, FonctionHote } from './detection';
export { enregistrerFichier, ouvrirWhatsApp, lienWhatsApp, nomDossierApp, MESSAGE_WHATSAPP } from './operations';
export type { ResultatHote } from './operations';
export * from './serveurLan';
export { dossierSauvegardesHote, MESSAGE_SANS_HOTE } from './dossierSauvegardes';
export type { DossierSauvegardes, Reponse } from './dossierSauvegardes';
