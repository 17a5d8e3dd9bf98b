import { db, ouvrirBase } from '../../../coeur/stockage';
import { structureParDefaut } from '../../../coeur/structure';
import { enregistrerFichier } from '../../../coeur/hote/operations';
import { exporterSauvegarde, restaurerSauvegarde } from '../../../comptes/sauvegarde/sauvegarde';
import { texteDepuisBase64 } from '../../../comptes/sauvegarde/enveloppe';

// Expose la sauvegarde chiffrée et la base à Playwright (page de test seulement).
const banc = { db, structureParDefaut, enregistrerFichier, exporterSauvegarde, restaurerSauvegarde, texteDepuisBase64 };
export type BancSauvegarde = typeof banc;
(window as unknown as { kalomaBanc: BancSauvegarde }).kalomaBanc = banc;

await ouvrirBase();
document.body.dataset.pret = '1';
