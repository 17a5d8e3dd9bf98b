// Registre de toutes les clés du stockage web (toutes commencent par "kaloma-") et des clés internes de la base.

/** Session : `id` du compte déverrouillé sur l'appareil du propriétaire. */
export const CLE_SESSION_UID = 'kaloma-session-uid';

/** Local : brouillon JSON du formulaire de nouvelle fiche, espace opérationnel ("op") ou formation ("form"). */
export function cleBrouillon(moduleId: string, espace: 'op' | 'form'): string {
  return `kaloma-draft-${moduleId}-${espace}`;
}

/** Local : "clair" ou "sombre", pour l'appareil ou pour un compte. */
export const CLE_THEME = 'kaloma-theme';
export function cleTheme(compteId?: string): string {
  return compteId ? `${CLE_THEME}-${compteId}` : CLE_THEME;
}

/** Local : JSON `hauteurChampPx`, `espacementLibellePx` des dispositions bureau et téléphone. */
export const CLE_FORM_AFFICHAGE = 'kaloma-form-affichage';
export const CLE_FORM_AFFICHAGE_ANDROID = 'kaloma-form-affichage-android';
export function cleFormAffichage(telephone: boolean, compteId?: string): string {
  const base = telephone ? CLE_FORM_AFFICHAGE_ANDROID : CLE_FORM_AFFICHAGE;
  return compteId ? `${base}-${compteId}` : base;
}

/** Local : JSON des orientations des documents. */
export const CLE_DOC_ORIENTATION = 'kaloma-doc-orientation-v1';
/** Local : JSON des réglages d'alignement des tableaux. */
export const CLE_TABLE_ALIGN = 'kaloma-table-align-v1';
/** Local : JSON du brouillon de l'assistant de mise en route du propriétaire. */
export const CLE_ASSISTANT_BROUILLON = 'kaloma-assistant-draft-v1';
/** Session : jeton de session du collaborateur. */
export const CLE_WIFI_JETON_SECONDAIRE = 'kaloma-wifi-secondary-token';
/** Local : JSON des changements du collaborateur pas encore envoyés. */
export const CLE_WIFI_FILE_HORS_LIGNE = 'kaloma-wifi-offline-queue';

/** Clés de la table `meta`. */
export const META_MARQUEURS = 'tombstones_sync';
export const META_INVITATIONS = 'invitations_equipe';

/** Clés de la table `parametres`. */
export const PARAMETRE_STRUCTURE = 'structure';
/** Clé de la table `parametres` : réglage de la sauvegarde automatique (clé AES non extractible, sel, itérations, dossier). */
export const PARAMETRE_SAUVEGARDE_AUTO = 'sauvegarde_auto';
/** Clé de la table `parametres` : instants de la dernière sauvegarde (toutes sortes, automatique) et dernier échec. */
export const PARAMETRE_ETAT_SAUVEGARDES = 'etat_sauvegardes';
