// Le seul endroit qui sait où tourne la page : hôte de bureau, pont mobile ou simple navigateur.
// Évaluée à chaque appel, jamais mise en cache (l'hôte peut placer sa fonction après le chargement).

/** Nom global de la fonction d'appel placée dans la page par la fenêtre de bureau. */
export const NOM_FONCTION_HOTE = '__KALOMA_INVOKE__';
/** Nom global de l'objet greffon d'un pont mobile natif. */
export const NOM_PONT_MOBILE = '__KALOMA_MOBILE__';

export type TypeHote = 'bureau' | 'mobile' | 'navigateur';

export type FonctionHote = (commande: string, arguments_: Record<string, unknown>) => Promise<unknown>;

/** Méthodes du greffon mobile ; celles du serveur local sont facultatives. */
export interface PontMobile {
  saveFile?(options: { filename: string; mimeType: string; base64: string; folder: string; openAfter: boolean }): Promise<{ path?: string }>;
  printPdf?(options: { filename: string; base64: string; jobName: string; orientation: string }): Promise<unknown>;
  openWhatsApp?(options: { url: string }): Promise<unknown>;
  startWifiServer?(options: { port: number; snapshotJson: string }): Promise<unknown>;
  stopWifiServer?(): Promise<unknown>;
  wifiServerStatus?(): Promise<unknown>;
  updateWifiSnapshot?(options: { snapshotJson: string }): Promise<unknown>;
  pullWifiMutations?(): Promise<unknown>;
  revokeWifiSession?(options: { token: string }): Promise<unknown>;
  revokeAllWifiSessions?(): Promise<unknown>;
}

function globalPage(): Record<string, unknown> {
  return (typeof window === 'undefined' ? globalThis : window) as unknown as Record<string, unknown>;
}

export function fonctionHote(): FonctionHote | null {
  const f = globalPage()[NOM_FONCTION_HOTE];
  return typeof f === 'function' ? (f as FonctionHote) : null;
}

/** Marque posée par la fenêtre navigateur quand la page n'a pas de jeton (second onglet, favori, ticket déjà servi). */
export const NOM_FENETRE_SANS_JETON = '__KALOMA_FENETRE_SANS_JETON__';
export const MESSAGE_FENETRE_SANS_JETON = 'Ouvrez KALOMA PTME depuis son raccourci.';

/** Vrai si la page vient de la fenêtre de bureau sans avoir reçu son jeton : elle ne doit rien montrer d'autre. */
export function fenetreSansJeton(): boolean {
  return globalPage()[NOM_FENETRE_SANS_JETON] === true;
}

export function pontMobile(): PontMobile | null {
  const p = globalPage()[NOM_PONT_MOBILE];
  return p !== null && typeof p === 'object' ? (p as PontMobile) : null;
}

export function typeHote(): TypeHote {
  if (fonctionHote()) return 'bureau';
  if (pontMobile()) return 'mobile';
  return 'navigateur';
}

/** Un hôte est présent : bureau ou pont mobile. */
export function hotePresent(): boolean {
  return typeHote() !== 'navigateur';
}

/** Texte d'une erreur quelconque, pour les messages en français. */
export function texteErreur(e: unknown): string {
  if (e instanceof Error) return e.message;
  if (typeof e === 'string') return e;
  try {
    return JSON.stringify(e);
  } catch {
    return String(e);
  }
}
