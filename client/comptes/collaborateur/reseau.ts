// Requêtes vers l'appareil maître, relatives à l'origine de la page. Une requête qui n'atteint pas le maître
// (réseau coupé, délai dépassé, réponse illisible) est rendue comme « injoignable », jamais comme une exception.

export type Envoi = (chemin: string, init: RequestInit) => Promise<Response>;

export type Issue =
  | { joint: true; statut: number; corps: Record<string, unknown> }
  | { joint: false };

/** Au-delà, la requête compte comme injoignable (un couloir sans Wi-Fi peut retenir une requête des minutes). */
export const DELAI_REQUETE_MS = 10000;

export const envoiParDefaut: Envoi = (chemin, init) => fetch(chemin, init);

export async function requete(envoyer: Envoi, chemin: string, init: RequestInit = {}, delaiMs = DELAI_REQUETE_MS): Promise<Issue> {
  const abandon = typeof AbortController === 'function' ? new AbortController() : null;
  const minuterie = abandon ? setTimeout(() => abandon.abort(), delaiMs) : undefined;
  try {
    const reponse = await envoyer(chemin, { ...init, ...(abandon ? { signal: abandon.signal } : {}) });
    const texte = await reponse.text();
    const corps: unknown = JSON.parse(texte);
    if (corps === null || typeof corps !== 'object' || Array.isArray(corps)) return { joint: false };
    return { joint: true, statut: reponse.status, corps: corps as Record<string, unknown> };
  } catch {
    return { joint: false };
  } finally {
    if (minuterie !== undefined) clearTimeout(minuterie);
  }
}

const JSON_ACCEPTE = { Accept: 'application/json' };

export function lireJson(envoyer: Envoi, chemin: string, jeton?: string): Promise<Issue> {
  return requete(envoyer, chemin, {
    method: 'GET',
    cache: 'no-store',
    headers: jeton ? { ...JSON_ACCEPTE, Authorization: `Bearer ${jeton}` } : JSON_ACCEPTE,
  });
}

export function posterJson(envoyer: Envoi, chemin: string, corps: unknown, jeton?: string): Promise<Issue> {
  const entetes: Record<string, string> = { 'Content-Type': 'application/json', ...JSON_ACCEPTE };
  if (jeton) entetes.Authorization = `Bearer ${jeton}`;
  return requete(envoyer, chemin, { method: 'POST', cache: 'no-store', headers: entetes, body: JSON.stringify(corps) });
}

/** Texte d'un membre, ou texte vide. */
export function texte(corps: Record<string, unknown>, cle: string): string {
  const v = corps[cle];
  return typeof v === 'string' ? v : '';
}
