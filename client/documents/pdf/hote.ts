import type { HoteDocuments } from './export';

// Provisoire : remplacé par les opérations de la couche hôte dès qu'elles sont dans main.
export const hoteParDefaut: HoteDocuments = {
  enregistrerFichier: async (nom) => ({ ok: false, message: `Échec du téléchargement : ${nom}` }),
  pontImpressionMobile: () => null,
};
