import { instantIso, nouvelUuid, sha256Hex } from './empreinte';
import type { CodeAction, EntreeJournal } from './types';

// Chaîne du journal : chaque entrée porte l'empreinte de la précédente.

export const HASH_INITIAL = '0'.repeat(64);

export interface ActionJournal {
  action: CodeAction;
  cible: string;
  details: string;
}

type ChampsChaines = Pick<EntreeJournal, 'hash_precedent' | 'horodatage' | 'utilisateur' | 'action' | 'cible' | 'details'>;

export function texteEntree(e: ChampsChaines): string {
  return [e.hash_precedent, e.horodatage, e.utilisateur, e.action, e.cible, e.details].join('|');
}

/**
 * Horodatage strictement postérieur à celui de l'entrée précédente : deux écritures dans la même
 * milliseconde (ou une horloge qui recule) ne peuvent plus être relues dans le désordre.
 */
export function prochainHorodatage(precedent: string | undefined, maintenantMs: number = Date.now()): string {
  const dernierMs = precedent ? Date.parse(precedent) : NaN;
  return instantIso(Number.isFinite(dernierMs) && dernierMs >= maintenantMs ? dernierMs + 1 : maintenantMs);
}

export async function construireEntree(
  precedente: EntreeJournal | undefined,
  utilisateur: string,
  { action, cible, details }: ActionJournal,
): Promise<EntreeJournal> {
  const champs: ChampsChaines = {
    hash_precedent: precedente?.hash_courant ?? HASH_INITIAL,
    horodatage: prochainHorodatage(precedente?.horodatage),
    utilisateur: String(utilisateur),
    action,
    cible: String(cible),
    details: String(details),
  };
  return { id: nouvelUuid(), ...champs, hash_courant: await sha256Hex(texteEntree(champs)) };
}

export interface ResultatVerificationJournal {
  intact: boolean;
  total: number;
  anomalieIndex?: number;
}

/** Parcours d'entrées déjà triées : la première entrée dont le lien ou l'empreinte ne tient pas arrête tout. */
export async function verifierEntrees(entrees: readonly EntreeJournal[]): Promise<ResultatVerificationJournal> {
  // Les empreintes ne dépendent que de chaque entrée : on les calcule toutes ensemble.
  const recalculees = await Promise.all(entrees.map((e) => sha256Hex(texteEntree(e))));
  let attendu = HASH_INITIAL;
  for (let i = 0; i < entrees.length; i++) {
    const e = entrees[i];
    if (e.hash_precedent !== attendu || recalculees[i] !== e.hash_courant) {
      return { intact: false, total: entrees.length, anomalieIndex: i };
    }
    attendu = e.hash_courant;
  }
  return { intact: true, total: entrees.length };
}
