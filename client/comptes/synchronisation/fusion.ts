// Fusion d'une table reçue dans un paquet avec les fiches locales, fiche par fiche, selon les versions.
import type { FicheModule } from '../../coeur/stockage/types';
import type { ConflitEnAttente } from '../../coeur/socle/conflits';

export interface ResultatFusion {
  ajoutes: FicheModule[];
  remplaces: FicheModule[];
  conflits: ConflitEnAttente[];
}

/** Membres qui changent à chaque écriture sans changer le contenu. */
const IGNORES = new Set(['modifie_le', 'op_uuid']);

/** Version comparable : absente (ou illisible) vaut 0, de sorte que deux versions absentes sont égales. */
export function versionDe(fiche: Readonly<Record<string, unknown>>): number {
  const v = Number(fiche.version_enregistrement);
  return Number.isFinite(v) ? v : 0;
}

const aCle = (objet: object, cle: string) => Object.prototype.hasOwnProperty.call(objet, cle);

function valeursEgales(a: unknown, b: unknown): boolean {
  if (a === b) return true;
  if (a === null || b === null || typeof a !== 'object' || typeof b !== 'object') return false;
  return JSON.stringify(a) === JSON.stringify(b);
}

/** Vrai quand un membre autre que `modifie_le` et `op_uuid` diffère (présent d'un seul côté compris). */
export function contenusDifferent(local: Readonly<Record<string, unknown>>, distant: Readonly<Record<string, unknown>>): boolean {
  for (const cle of Object.keys(local)) {
    if (IGNORES.has(cle)) continue;
    if (!aCle(distant, cle) || !valeursEgales(local[cle], distant[cle])) return true;
  }
  for (const cle of Object.keys(distant)) {
    if (!IGNORES.has(cle) && !aCle(local, cle)) return true;
  }
  return false;
}

/**
 * Pour chaque fiche reçue, dans l'ordre du paquet : absente localement → ajoutée ; version reçue plus grande →
 * remplacée en entier ; versions égales et contenus différents → conflit ; sinon ignorée (la locale reste).
 */
export function fusionnerPaquet(locales: readonly FicheModule[], entrantes: readonly FicheModule[], table: string): ResultatFusion {
  const parId = new Map<string, FicheModule>();
  for (const f of locales) parId.set(String(f.id), f);
  const resultat: ResultatFusion = { ajoutes: [], remplaces: [], conflits: [] };
  for (const distant of entrantes) {
    const local = parId.get(String(distant.id));
    if (!local) resultat.ajoutes.push(distant);
    else if (versionDe(distant) > versionDe(local)) resultat.remplaces.push(distant);
    else if (versionDe(distant) === versionDe(local) && contenusDifferent(local, distant)) {
      resultat.conflits.push({ table, id: String(distant.id), local, distant, source: 'paquet' });
    }
  }
  return resultat;
}
