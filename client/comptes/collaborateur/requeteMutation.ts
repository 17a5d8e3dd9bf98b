// Changement de l'espace de travail → requête de mutation (membres dans l'ordre, sans valeur = non envoyé).
import { instantIso } from '../../coeur/stockage/empreinte';
import type { ChangementCollaborateur } from '../../coeur/socle/contratsEcrans';
import type { RequeteMutation } from './fileHorsLigne';

export function construireRequete(changement: ChangementCollaborateur, maintenant: string = instantIso()): RequeteMutation {
  if (changement.type === 'upsert') {
    // Version d'ouverture seulement pour une fiche existante.
    const base = typeof changement.base_version === 'number' ? { base_version: changement.base_version } : {};
    return { op_uuid: changement.op_uuid, type: 'upsert', table: changement.table, record: changement.record, ...base, cree_le: maintenant };
  }
  return { op_uuid: changement.op_uuid, type: 'delete', table: changement.table, id: changement.id, cree_le: maintenant };
}
