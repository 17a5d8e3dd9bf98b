// Opérations du serveur du réseau local, par l'hôte présent ; absent dans un simple navigateur.
import { fonctionHote, pontMobile, texteErreur, type PontMobile } from './detection';

export const PORT_WIFI = 47820;

export interface EtatServeurLan {
  actif: boolean;
  ip: string;
  port: number;
  url_base: string;
  sessions: unknown[];
  revision: number;
  /** Données ou fichier d'état illisibles au démarrage : à montrer, jamais à taire. */
  alerte?: string;
  /** Comptes que trop d'essais faux retiennent pour tous les appareils ; le propriétaire peut lever l'attente. */
  essais_refuses?: EssaiRefuse[];
}

export interface EssaiRefuse {
  identifiant: string;
  attente_ms: number;
}

/** Liste des comptes retenus telle que l'hôte la donne ; `undefined` si absente ou illisible. */
export function lireEssaisRefuses(v: unknown): EssaiRefuse[] | undefined {
  if (!Array.isArray(v)) return undefined;
  return v
    .filter((e): e is Record<string, unknown> => e !== null && typeof e === 'object')
    .filter((e) => typeof e.identifiant === 'string')
    .map((e) => ({ identifiant: e.identifiant as string, attente_ms: typeof e.attente_ms === 'number' ? e.attente_ms : 0 }));
}

export const ETAT_SERVEUR_INACTIF: EtatServeurLan = Object.freeze({ actif: false, ip: '127.0.0.1', port: PORT_WIFI, url_base: '', sessions: [], revision: 0 }) as EtatServeurLan;

export interface ResultatLan<T> {
  ok: boolean;
  message: string;
  valeur?: T;
}

function lireJson(brut: unknown): unknown {
  if (typeof brut !== 'string') return brut;
  return brut === '' ? null : JSON.parse(brut);
}

export function normaliserEtatServeur(brut: unknown): EtatServeurLan {
  if (brut === null || typeof brut !== 'object') return { ...ETAT_SERVEUR_INACTIF, sessions: [] };
  const o = brut as Record<string, unknown>;
  return {
    actif: o.actif === true,
    ip: typeof o.ip === 'string' ? o.ip : ETAT_SERVEUR_INACTIF.ip,
    port: typeof o.port === 'number' ? o.port : PORT_WIFI,
    url_base: typeof o.url_base === 'string' ? o.url_base : '',
    sessions: Array.isArray(o.sessions) ? o.sessions : [],
    revision: typeof o.revision === 'number' ? o.revision : 0,
    ...(typeof o.alerte === 'string' && o.alerte ? { alerte: o.alerte } : {}),
    essais_refuses: lireEssaisRefuses(o.essais_refuses) ?? [],
  };
}

type MethodeMobile = keyof PontMobile;

/** Appelle la commande de bureau ou la méthode mobile ; `null` quand aucun hôte ne la porte. */
async function appeler(commande: string, methode: MethodeMobile, args: Record<string, unknown>): Promise<{ ok: true; brut: unknown } | { ok: false; erreur: string } | null> {
  try {
    const invoquer = fonctionHote();
    if (invoquer) return { ok: true, brut: lireJson(await invoquer(commande, args)) };
    const pont = pontMobile();
    const f = pont?.[methode] as ((o?: Record<string, unknown>) => Promise<unknown>) | undefined;
    if (pont && typeof f === 'function') return { ok: true, brut: lireJson(await f.call(pont, args)) };
    return null;
  } catch (e) {
    return { ok: false, erreur: texteErreur(e) };
  }
}

export async function demarrerServeurLan(snapshotJson: string, port = PORT_WIFI): Promise<ResultatLan<EtatServeurLan>> {
  const r = await appeler('demarrer_serveur_wifi', 'startWifiServer', { port, snapshotJson });
  if (r === null) return { ok: false, message: 'Serveur Wi-Fi local indisponible dans ce navigateur.', valeur: etatInactif() };
  if (!r.ok) return { ok: false, message: r.erreur };
  return { ok: true, message: '', valeur: normaliserEtatServeur(r.brut) };
}

export async function arreterServeurLan(): Promise<ResultatLan<null>> {
  const r = await appeler('arreter_serveur_wifi', 'stopWifiServer', {});
  if (r === null) return { ok: true, message: '' };
  return r.ok ? { ok: true, message: '' } : { ok: false, message: r.erreur };
}

export async function lireEtatServeurLan(): Promise<EtatServeurLan> {
  const r = await appeler('etat_serveur_wifi', 'wifiServerStatus', {});
  return r && r.ok ? normaliserEtatServeur(r.brut) : etatInactif();
}

export async function pousserInstantaneLan(snapshotJson: string): Promise<ResultatLan<{ ok: boolean; revision: number }>> {
  const r = await appeler('maj_snapshot_wifi', 'updateWifiSnapshot', { snapshotJson });
  if (r === null) return { ok: false, message: 'Serveur Wi-Fi local indisponible dans ce navigateur.' };
  if (!r.ok) return { ok: false, message: r.erreur };
  const o = (r.brut ?? {}) as Record<string, unknown>;
  return { ok: true, message: '', valeur: { ok: o.ok === true, revision: typeof o.revision === 'number' ? o.revision : 0 } };
}

export async function tirerChangementsLan(): Promise<ResultatLan<unknown>> {
  const r = await appeler('tirer_mutations_wifi', 'pullWifiMutations', {});
  if (r === null) return { ok: false, message: 'Serveur Wi-Fi local indisponible dans ce navigateur.' };
  return r.ok ? { ok: true, message: '', valeur: r.brut } : { ok: false, message: r.erreur };
}

export async function revoquerAppareilLan(token: string): Promise<ResultatLan<null>> {
  const r = await appeler('revoquer_session_wifi', 'revokeWifiSession', { token });
  if (r === null) return { ok: false, message: 'Serveur Wi-Fi local indisponible dans ce navigateur.' };
  return r.ok ? { ok: true, message: '' } : { ok: false, message: r.erreur };
}

/** Révoque toutes les sessions d'un coup ; `valeur` : le nombre de sessions encore ouvertes qui l'ont été. */
export async function revoquerTousAppareilsLan(): Promise<ResultatLan<number>> {
  const r = await appeler('revoquer_toutes_sessions_wifi', 'revokeAllWifiSessions', {});
  if (r === null) return { ok: false, message: 'Serveur Wi-Fi local indisponible dans ce navigateur.' };
  if (!r.ok) return { ok: false, message: r.erreur };
  const o = (r.brut ?? {}) as Record<string, unknown>;
  return { ok: true, message: '', valeur: typeof o.revoquees === 'number' ? o.revoquees : 0 };
}

/** Le propriétaire lève l'attente d'un compte retenu par trop d'essais faux ; rend le nouvel état du serveur. */
export async function leverBlocageLan(identifiant: string): Promise<ResultatLan<EtatServeurLan>> {
  const r = await appeler('lever_blocage_wifi', 'wifiServerStatus', { identifiant });
  if (r === null) return { ok: false, message: 'Serveur Wi-Fi local indisponible dans ce navigateur.' };
  if (!r.ok) return { ok: false, message: r.erreur };
  return { ok: true, message: '', valeur: normaliserEtatServeur(r.brut) };
}

function etatInactif(): EtatServeurLan {
  return { ...ETAT_SERVEUR_INACTIF, sessions: [] };
}
