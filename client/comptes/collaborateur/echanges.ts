// Lecture de l'instantané, soumission d'un changement et rejeu de la file, sans état propre :
// chaque opération rend une issue que la session applique (jeton, tables, file, conflits).
import type { ConflitEnAttente } from '../../coeur/socle/conflits';
import type { FicheModule } from '../../coeur/stockage/types';
import type { RequeteMutation } from './fileHorsLigne';
import { lireJson, posterJson, texte, type Envoi, type Issue } from './reseau';

export const MESSAGES = {
  sessionExpiree: 'Session expirée ou révoquée par le Propriétaire.',
  sessionRevoquee: 'Session révoquée ou expirée.',
  reseauInaccessible: 'Réseau Wi-Fi temporairement inaccessible.',
  sessionInactive: 'Session Wi-Fi non active.',
  horsLigne: 'Hors ligne : opération mise en brouillon local et sera synchronisée au retour du Wi-Fi.',
  conflit: 'Conflit de version détecté (HTTP 409) : choisissez la version à conserver.',
  refusRole: 'Action refusée pour votre rôle.',
  refusConflit: 'Conflit de version.',
  refusMaitre: "Action refusée par l'appareil maître.",
} as const;

/** Conflit signalé par le maître, pour la liste des conflits en attente du shell. */
export type ConflitWifi = ConflitEnAttente & { source: 'wifi' };

export type IssueInstantane =
  | { type: 'session-finie'; message: string }
  | { type: 'injoignable' }
  /** Le maître a répondu sans `ok` (ou par une autre erreur) : `erreur` éventuelle gardée pour la reprise. */
  | { type: 'refuse'; erreur: string }
  | { type: 'lu'; corps: Record<string, unknown> };

export async function lireInstantane(envoyer: Envoi, jeton: string): Promise<IssueInstantane> {
  const issue = await lireJson(envoyer, '/api/wifi/snapshot', jeton);
  if (!issue.joint) return { type: 'injoignable' };
  if (issue.statut === 401 || issue.statut === 403) return { type: 'session-finie', message: texte(issue.corps, 'erreur') || MESSAGES.sessionExpiree };
  if (issue.corps.ok !== true) return { type: 'refuse', erreur: texte(issue.corps, 'erreur') };
  return { type: 'lu', corps: issue.corps };
}

/** Message montré à l'écran de connexion quand la reprise par le jeton gardé échoue. */
export function messageRepriseEchouee(issue: IssueInstantane): string {
  switch (issue.type) {
    case 'session-finie':
      return issue.message;
    case 'injoignable':
      return MESSAGES.reseauInaccessible;
    case 'refuse':
      return issue.erreur;
    case 'lu':
      return '';
  }
}

export type IssueSoumission =
  | { type: 'session-finie'; message: string }
  | { type: 'hors-ligne' }
  | { type: 'conflit'; conflit: ConflitWifi }
  | { type: 'accepte'; record?: FicheModule }
  | { type: 'refuse'; message: string };

function estObjet(v: unknown): v is Record<string, unknown> {
  return v !== null && typeof v === 'object' && !Array.isArray(v);
}

function conflitDe(requete: RequeteMutation, corps: Record<string, unknown>): ConflitWifi {
  const local = requete.record as FicheModule;
  return {
    table: requete.table,
    id: String(local.id),
    local,
    distant: (estObjet(corps.current) ? corps.current : {}) as FicheModule,
    source: 'wifi',
  };
}

/** Corps envoyé : la requête (membres sans valeur omis par JSON) suivie de `force`. */
export function corpsMutation(requete: RequeteMutation, force: boolean): Record<string, unknown> {
  // Le compte propriétaire de la requête reste sur le téléphone : le serveur connaît la session.
  const { compte: _compte, ...corps } = requete;
  return { ...corps, force };
}

export function issueMutation(requete: RequeteMutation, issue: Issue): IssueSoumission {
  if (!issue.joint) return { type: 'hors-ligne' };
  const { statut, corps } = issue;
  if (statut === 401) return { type: 'session-finie', message: texte(corps, 'erreur') || MESSAGES.sessionRevoquee };
  if (statut === 409 && requete.type === 'upsert' && requete.record) return { type: 'conflit', conflit: conflitDe(requete, corps) };
  if (corps.ok === true) return { type: 'accepte', record: estObjet(corps.record) ? (corps.record as FicheModule) : undefined };
  const erreur = texte(corps, 'erreur');
  if (erreur) return { type: 'refuse', message: erreur };
  if (statut === 403) return { type: 'refuse', message: MESSAGES.refusRole };
  if (statut === 409) return { type: 'refuse', message: MESSAGES.refusConflit };
  return { type: 'refuse', message: MESSAGES.refusMaitre };
}

export async function envoyerMutation(envoyer: Envoi, jeton: string, requete: RequeteMutation, force = false): Promise<IssueSoumission> {
  return issueMutation(requete, await posterJson(envoyer, '/api/wifi/mutate', corpsMutation(requete, force), jeton));
}

export type IssueRejeu =
  | { type: 'session-finie'; message: string }
  | {
      type: 'termine';
      /** `op_uuid` des requêtes qui ont reçu une réponse (acceptées, refusées ou en conflit) : elles quittent la file. */
      traitees: ReadonlySet<string>;
      conflits: ConflitWifi[];
      /** Arrêt sur une requête qui n'a pas atteint le maître : elle et les suivantes restent. */
      injoignable: boolean;
    };

/** Envoie la file dans l'ordre ; s'arrête à la première requête injoignable ; un 401 laisse la file intacte. */
export async function rejouerFile(envoyer: Envoi, jeton: string, file: readonly RequeteMutation[]): Promise<IssueRejeu> {
  const traitees = new Set<string>();
  const conflits: ConflitWifi[] = [];
  for (const requete of file) {
    const issue = await envoyerMutation(envoyer, jeton, requete, false);
    if (issue.type === 'session-finie') return issue;
    if (issue.type === 'hors-ligne') return { type: 'termine', traitees, conflits, injoignable: true };
    if (issue.type === 'conflit') conflits.push(issue.conflit);
    traitees.add(requete.op_uuid);
  }
  return { type: 'termine', traitees, conflits, injoignable: false };
}
