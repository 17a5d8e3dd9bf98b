// Provisoire : remplacé par les constantes du registre des clés de stockage dès qu'il est dans main.
export const CLE_ORIENTATIONS_DOCUMENTS = 'kaloma-doc-orientation-v1';
export const CLE_REGLAGES_TABLEAU = 'kaloma-table-align-v1';
