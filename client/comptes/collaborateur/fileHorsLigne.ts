// File des changements pas encore envoyés : elle appartient au navigateur, pas au compte
// (elle survit à la déconnexion et au rechargement, et le compte suivant la rejoue).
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
}

export type Tables = Readonly<Record<string, readonly FicheModule[]>>;

function estRequete(v: unknown): v is RequeteMutation {
  if (v === null || typeof v !== 'object') return false;
  const r = v as Record<string, unknown>;
  return typeof r.op_uuid === 'string' && (r.type === 'upsert' || r.type === 'delete') && typeof r.table === 'string';
}

/** File lue : absente, illisible ou non tableau → vide ; les éléments sans forme de requête sont écartés. */
export function lireFile(): RequeteMutation[] {
  const brut = lireJsonStockage('local', CLE_WIFI_FILE_HORS_LIGNE);
  return Array.isArray(brut) ? brut.filter(estRequete) : [];
}

export function ecrireFile(file: readonly RequeteMutation[]): void {
  ecrireStockage('local', CLE_WIFI_FILE_HORS_LIGNE, JSON.stringify(file));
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
