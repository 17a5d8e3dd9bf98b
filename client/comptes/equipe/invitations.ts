// Invitations d'équipe de 15 minutes : code, lien, vérification, liste plafonnée, message WhatsApp.
import type { Invitation } from '../../coeur/socle/etatPartage';

export const DUREE_INVITATION_MS = 15 * 60 * 1000;
export const INVITATIONS_MAX = 30;
export const CHEMIN_REJOINDRE = '/rejoindre-equipe?invite=';

/** Entier non signé de 32 bits tiré de la source cryptographique, modulo 1 000 000, sur 6 chiffres. */
export function genererCodeInvitation(aleatoire: () => number = () => crypto.getRandomValues(new Uint32Array(1))[0]): string {
  return String(aleatoire() % 1000000).padStart(6, '0');
}

/** Adresse de base sans « / » final, puis le chemin d'arrivée et le code. */
export function lienInvitation(urlBase: string, code: string): string {
  return `${urlBase.replace(/\/+$/, '')}${CHEMIN_REJOINDRE}${code}`;
}

export function creerInvitation(
  collaborateurId: string,
  identifiant: string,
  nomComplet: string,
  telephone: string,
  urlBase: string,
  maintenant = Date.now(),
  code = genererCodeInvitation(),
): Invitation {
  const expire = maintenant + DUREE_INVITATION_MS;
  return {
    code,
    collaborateur_id: collaborateurId,
    identifiant,
    nom_complet: nomComplet,
    telephone_whatsapp: telephone,
    lien_local: lienInvitation(urlBase, code),
    cree_le: new Date(maintenant).toISOString(),
    expire_le: new Date(expire).toISOString(),
    expire_le_ms: expire,
    statut: 'active',
  };
}

export interface VerificationInvitation {
  valide: boolean;
  raison: string;
}

/** Contrôles dans l'ordre : annulée, consommée, expirée (strictement après l'échéance), code. */
export function verifierInvitation(invitation: Invitation, codeSaisi: string, maintenant = Date.now()): VerificationInvitation {
  if (invitation.statut === 'annulee') return { valide: false, raison: 'Cette invitation a été annulée.' };
  if (invitation.statut === 'consommee') return { valide: false, raison: 'Cette invitation a déjà été utilisée.' };
  if (maintenant > Date.parse(invitation.expire_le)) {
    return { valide: false, raison: 'Cette invitation de 15 minutes a expiré. Demandez-en une nouvelle au propriétaire.' };
  }
  if (invitation.code !== codeSaisi.trim()) return { valide: false, raison: "Code d'invitation incorrect." };
  return { valide: true, raison: '' };
}

/** La nouvelle en tête, 30 au plus. */
export function ajouterInvitation(liste: readonly Invitation[], invitation: Invitation): Invitation[] {
  return [invitation, ...liste].slice(0, INVITATIONS_MAX);
}

/** Adresse du serveur quand le partage est actif et la connaît, sinon l'origine de la page. */
export function urlBaseInvitation(etat: { actif: boolean; url_base: string }, origine = globalThis.location?.origin ?? ''): string {
  return etat.actif && etat.url_base ? etat.url_base : origine;
}

const deuxChiffres = (n: number) => String(n).padStart(2, '0');

export function messageInvitation(nomApplication: string, invitation: Invitation, nomWifi: string, nomProprietaire: string): string {
  const expire = new Date(invitation.expire_le);
  const heure = `${deuxChiffres(expire.getHours())}:${deuxChiffres(expire.getMinutes())}`;
  return [
    "*KALOMA | Invitation à rejoindre l'équipe*",
    '',
    `Bonjour *${invitation.nom_complet}*,`,
    '',
    `Votre accès collaborateur à *${nomApplication}* est prêt.`,
    '',
    "*1. Rejoignez le Wi-Fi de l'équipe*",
    `Connectez votre appareil à ${nomWifi || "le réseau Wi-Fi de l'équipe"}. L'appareil maître doit être allumé et le partage local actif.`,
    '',
    '*2. Ouvrez votre invitation*',
    invitation.lien_local,
    `Code d'invitation : *${invitation.code}*`,
    `Valable jusqu'à *${heure}*, soit 15 minutes après sa génération.`,
    '',
    '*3. Connectez-vous à votre compte*',
    `Sur « Rejoindre l'équipe », saisissez le code d'invitation. Sur « Connexion collaborateur », utilisez votre identifiant *${invitation.identifiant}*, votre mot de passe et votre PIN personnel à six chiffres.`,
    '',
    `Si votre invitation a expiré, demandez-en une nouvelle à ${nomProprietaire}.`,
  ].join('\n');
}
