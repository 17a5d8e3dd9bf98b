// File des changements pas encore envoyés : elle survit à la déconnexion et au rechargement, et chaque
// changement porte le compte qui l'a fait. Un autre compte connecté sur le même téléphone ne la voit ni ne
// la rejoue ; rien n'en est effacé pour autant (elle repart quand son compte revient).
import { CLE_WIFI_FILE_HORS_LIGNE } from '../../coeur/stockage/clesStockage';
import { ecrireStockage, lireJsonStockage } from '../../coeur/socle/stockageWeb';
import type { FicheModule } from '../../coeur/stockage/types';

/** Corps de la requête de mutation, membres dans l'ordre d'envoi (`force` s'ajoute à l'envoi). */
export interface RequeteMutation {
  op_uuid: string;
  type: 'upsert' | 'delete';
  table: string;
  record?: FicheModule;
  id?: string;
  base_version?: number;
  cree_le: string;
  /** `id` du compte qui a fait le changement (absent des files d'avant : d'aucun compte, jamais rejouées). */
  compte?: string;
}

export type Tables = Readonly<Record<string, readonly FicheModule[]>>;

function estRequete(v: unknown): v is RequeteMutation {
  if (v === null || typeof v !== 'object') return false;
  const r = v as Record<string, unknown>;
  return typeof r.op_uuid === 'string' && (r.type === 'upsert' || r.type === 'delete') && typeof r.table === 'string';
}

/** File entière, tous comptes : absente, illisible ou non tableau → vide ; les éléments sans forme de requête sont écartés. */
function lireToutes(): RequeteMutation[] {
  const brut = lireJsonStockage('local', CLE_WIFI_FILE_HORS_LIGNE);
  return Array.isArray(brut) ? brut.filter(estRequete) : [];
}

/** Les changements de ce compte seulement (aucun sans compte). */
export function lireFile(compte: string): RequeteMutation[] {
  return compte ? lireToutes().filter((r) => r.compte === compte) : [];
}

/** Changements en attente d'un autre compte que `compte`. */
export function nombreEnAttenteAutresComptes(compte: string): number {
  return lireToutes().filter((r) => r.compte !== compte || !compte).length;
}

/** Remplace la part de ce compte ; celle des autres comptes reste telle quelle. */
export function ecrireFile(compte: string, file: readonly RequeteMutation[]): void {
  if (!compte) return;
  const autres = lireToutes().filter((r) => r.compte !== compte);
  ecrireStockage('local', CLE_WIFI_FILE_HORS_LIGNE, JSON.stringify([...autres, ...file.map((r) => ({ ...r, compte }))]));
}

/** Ajout : une requête de même `op_uuid` est d'abord retirée, la nouvelle va à la fin. */
export function ajouterALaFile(file: readonly RequeteMutation[], requete: RequeteMutation): RequeteMutation[] {
  return [...file.filter((r) => r.op_uuid !== requete.op_uuid), requete];
}

/** Retire les requêtes de cette table qui portent sur cette fiche (résolution d'un conflit). */
export function retirerFicheDeLaFile(file: readonly RequeteMutation[], table: string, id: string): RequeteMutation[] {
  return file.filter((r) => !(r.table === table && (r.type === 'upsert' ? r.record?.id === id : r.id === id)));
}

/** Tables de travail : les lignes de l'instantané avec la file posée dessus, dans l'ordre de la file. */
export function superposerFile(tables: Tables, file: readonly RequeteMutation[]): Record<string, FicheModule[]> {
  const resultat: Record<string, FicheModule[]> = {};
  for (const [nom, lignes] of Object.entries(tables)) resultat[nom] = Array.isArray(lignes) ? [...lignes] : [];
  for (const r of file) {
    const lignes = resultat[r.table] ?? (resultat[r.table] = []);
    if (r.type === 'upsert') {
      if (!r.record) continue;
      const i = lignes.findIndex((l) => l.id === r.record?.id);
      if (i >= 0) lignes[i] = r.record;
      else lignes.unshift(r.record);
    } else {
      resultat[r.table] = lignes.filter((l) => l.id !== r.id);
    }
  }
  return resultat;
}
