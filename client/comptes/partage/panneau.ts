// Interrupteur du partage sur le réseau local et révocation d'un appareil, côté poste maître.
import { ajouterJournal } from '../../coeur/stockage/journal';
import { hotePresent } from '../../coeur/hote/detection';
import {
  arreterServeurLan,
  demarrerServeurLan,
  ETAT_SERVEUR_INACTIF,
  leverBlocageLan,
  revoquerAppareilLan,
  revoquerTousAppareilsLan,
  type EtatServeurLan,
} from '../../coeur/hote/serveurLan';
import type { Invitation, SessionAffichee } from '../../coeur/socle/etatPartage';
import { texteErreur } from '../../coeur/hote/detection';
import { lienInvitation } from '../equipe/invitations';

export const MESSAGE_NATIF_SEULEMENT =
  "Le serveur Wi-Fi local intégré s'exécute nativement sur l'application Windows (.exe) et Android (.apk). En aperçu navigateur, utilisez les paquets de synchronisation (.json) ou lancez l'application installée.";
export const PREFIXE_ECHEC_BASCULE = 'Impossible de basculer le serveur Wi-Fi local : ';

export interface ResultatBascule {
  message: string;
  /** Nouvel état du panneau ; absent quand il reste tel quel. */
  etat?: EtatServeurLan;
  /** Invitation courante dont le lien suit l'adresse du serveur. */
  invitationCourante?: Invitation;
}

/** Active ou arrête le partage ; `instantane` n'est construit qu'au démarrage. */
export async function basculerPartage(
  etat: EtatServeurLan,
  utilisateur: string,
  instantane: () => Promise<string>,
  invitationCourante: Invitation | null,
): Promise<ResultatBascule> {
  if (!hotePresent()) return { message: MESSAGE_NATIF_SEULEMENT };
  try {
    if (etat.actif) {
      const r = await arreterServeurLan();
      if (!r.ok) return { message: PREFIXE_ECHEC_BASCULE + r.message };
      await ajouterJournal(utilisateur, 'ARRET_WIFI_LOCAL', 'serveur_lan', 'arrete').catch(() => undefined);
      return {
        etat: { ...ETAT_SERVEUR_INACTIF, sessions: [] },
        message: 'Partage Wi-Fi local arrêté. Aucun appareil secondaire ne peut plus se connecter.',
      };
    }
    const r = await demarrerServeurLan(await instantane());
    if (!r.ok || !r.valeur) return { message: PREFIXE_ECHEC_BASCULE + r.message };
    const nouveau = r.valeur;
    const actif = `Partage Wi-Fi local actif sur ${nouveau.url_base}. Vos collaborateurs peuvent scanner le QR Code ou ouvrir le lien d'invitation.`;
    const resultat: ResultatBascule = {
      etat: nouveau,
      message: nouveau.alerte ? `${actif} Attention : ${nouveau.alerte}` : actif,
    };
    if (invitationCourante && nouveau.url_base) {
      resultat.invitationCourante = { ...invitationCourante, lien_local: lienInvitation(nouveau.url_base, invitationCourante.code) };
    }
    await ajouterJournal(utilisateur, 'DEMARRAGE_WIFI_LOCAL', nouveau.url_base, 'actif').catch(() => undefined);
    return resultat;
  } catch (e) {
    return { message: PREFIXE_ECHEC_BASCULE + texteErreur(e) };
  }
}

/** Texte « identifiant (appareil) » d'une session. */
export const cibleSession = (s: SessionAffichee): string => `${s.identifiant} (${s.device_label})`;

/** Révoque le jeton d'un appareil ; `null` quand l'hôte a refusé (rien n'est montré, la liste reste). */
export async function revoquerAppareil(session: SessionAffichee, utilisateur: string): Promise<string | null> {
  const r = await revoquerAppareilLan(session.token);
  if (!r.ok) return null;
  const cible = cibleSession(session);
  await ajouterJournal(utilisateur, 'REVOCATION_APPAREIL_WIFI', cible, String(session.token).slice(0, 10)).catch(() => undefined);
  return `Appareil « ${cible} » déconnecté et révoqué immédiatement.`;
}

export const MESSAGE_TOUS_DECONNECTES = (n: number) =>
  `${n} appareil(s) déconnecté(s). Chaque collaborateur devra se reconnecter avec son identifiant et son PIN.`;
export const PREFIXE_ECHEC_DECONNEXION = 'Impossible de déconnecter les appareils : ';

/** Coupe toutes les sessions d'un coup (appareil perdu, équipe changée) ; le message dit ce qui a été fait. */
export async function deconnecterTousAppareils(utilisateur: string): Promise<{ ok: boolean; message: string }> {
  try {
    const r = await revoquerTousAppareilsLan();
    if (!r.ok) return { ok: false, message: `${PREFIXE_ECHEC_DECONNEXION}${r.message} Réessayez ou arrêtez le partage Wi-Fi.` };
    const nombre = r.valeur ?? 0;
    await ajouterJournal(utilisateur, 'REVOCATION_TOUS_APPAREILS_WIFI', 'serveur_lan', String(nombre)).catch(() => undefined);
    return { ok: true, message: MESSAGE_TOUS_DECONNECTES(nombre) };
  } catch (e) {
    return { ok: false, message: `${PREFIXE_ECHEC_DECONNEXION}${texteErreur(e)} Réessayez ou arrêtez le partage Wi-Fi.` };
  }
}

/** Le propriétaire rend la main à un compte retenu par trop d'essais faux venus d'autres appareils. */
export async function leverEssaisRefuses(identifiant: string): Promise<ResultatBascule> {
  try {
    const r = await leverBlocageLan(identifiant);
    if (!r.ok || !r.valeur) return { message: `Impossible de lever l'attente de ${identifiant} : ${r.message}` };
    return { etat: r.valeur, message: `Attente levée : ${identifiant} peut de nouveau se connecter depuis ses appareils.` };
  } catch (e) {
    return { message: `Impossible de lever l'attente de ${identifiant} : ${texteErreur(e)}` };
  }
}
