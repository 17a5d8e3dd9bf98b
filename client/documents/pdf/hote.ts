import { enregistrerFichier, pontMobile } from '../../coeur/hote';
import type { HoteDocuments } from './export';

// Les opérations de l'hôte (bureau, pont mobile, navigateur) vues par le moteur de documents.
export const hoteParDefaut: HoteDocuments = {
  enregistrerFichier,
  pontImpressionMobile: () => {
    const pont = pontMobile();
    const imprimer = pont?.printPdf;
    // Un pont sans impression se comporte comme un simple navigateur.
    return pont && imprimer ? { printPdf: (options) => imprimer.call(pont, options) } : null;
  },
};
