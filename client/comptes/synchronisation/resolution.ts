// Arbitrage d'un conflit : version locale ou distante, écrite dans la base locale (paquet) ou renvoyée
// à l'appareil maître (Wi-Fi, session collaborateur active).
import { texteErreur } from '../../coeur/hote/detection';
import { ecrireFicheJournalisee, instantIso, nouvelUuid, type FicheModule } from '../../coeur/stockage';
import type { ConflitEnAttente, PassageConflitWifi } from '../../coeur/socle/conflits';
import { versionAffichee } from './presentationConflit';

export type ChoixConflit = 'local' | 'distant';

export interface ContexteResolution {
  /** Identifiant du compte courant ('proprietaire' quand il manque). */
  utilisateur: string;
  /** Fourni par le mode collaborateur. */
  wifi?: PassageConflitWifi;
  recompter(): void;
}

export interface ResultatResolution {
  ok: boolean;
  /** Message pour la ligne de message (vide : rien à dire). */
  message: string;
}

export const ERREUR_RESOLUTION = 'Erreur inattendue : ';

async function resoudreParWifi(conflit: ConflitEnAttente, choix: ChoixConflit, wifi: PassageConflitWifi): Promise<void> {
  if (choix === 'local') {
    await wifi.envoyerMutationForcee({
      op_uuid: nouvelUuid(),
      type: 'upsert',
      table: conflit.table,
      record: conflit.local,
      base_version: Number(conflit.distant?.version_enregistrement) || 1,
      cree_le: instantIso(),
    });
  }
  wifi.retirerDeLaFile(conflit.table, conflit.id);
  await wifi.relireInstantane();
}

async function resoudreLocalement(conflit: ConflitEnAttente, choix: ChoixConflit, ctx: ContexteResolution): Promise<string> {
  const version = Math.max(versionAffichee(conflit.local), versionAffichee(conflit.distant)) + 1;
  const choisie = choix === 'local' ? conflit.local : conflit.distant;
  const fiche: FicheModule = { ...choisie, id: conflit.id, version_enregistrement: version, op_uuid: nouvelUuid(), modifie_le: instantIso() };
  const action = choix === 'local' ? 'CONFLIT_RESOLU_LOCAL' : 'CONFLIT_RESOLU_DISTANT';
  await ecrireFicheJournalisee(conflit.table, fiche, ctx.utilisateur || 'proprietaire', action, `version=${version}`);
  ctx.recompter();
  const issue = choix === 'local' ? 'version locale conservée' : 'version distante appliquée';
  return `Conflit résolu sur ${conflit.id.slice(0, 10)} (${issue}).`;
}

/** Ne lève jamais : un échec laisse le conflit en tête de liste (c'est à l'appelant de ne pas le retirer). */
export async function resoudreConflit(conflit: ConflitEnAttente, choix: ChoixConflit, ctx: ContexteResolution): Promise<ResultatResolution> {
  try {
    if (conflit.source === 'wifi' && ctx.wifi?.sessionActive()) {
      await resoudreParWifi(conflit, choix, ctx.wifi);
      return { ok: true, message: '' };
    }
    return { ok: true, message: await resoudreLocalement(conflit, choix, ctx) };
  } catch (e) {
    return { ok: false, message: ERREUR_RESOLUTION + texteErreur(e) };
  }
}
