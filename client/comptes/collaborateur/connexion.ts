// Rejoindre l'équipe et se connecter : contrôles dans l'ordre, empreintes calculées ici, jamais de secret en clair envoyé.
import { structureSurDefauts, type Structure } from '../../coeur/structure/structure';
import type { Compte } from '../../coeur/droits/compte';
import { posterJson, lireJson, texte, type Envoi } from './reseau';

/** Ce que l'écran retient entre deux envois (invitation validée, sel reçu, premier accès). */
export interface EtatConnexion {
  identifiant: string;
  nom: string;
  sel: string;
  /** Le sel vient d'une invitation (la saisie de l'identifiant ne l'oublie pas). */
  selInvitation: boolean;
  aMotDePasse: boolean;
  premierAcces: boolean;
  codeInvite: string;
}

export const ETAT_CONNEXION_DIRECTE: EtatConnexion = {
  identifiant: '',
  nom: '',
  sel: '',
  selInvitation: false,
  aMotDePasse: true,
  premierAcces: false,
  codeInvite: '',
};

export const MESSAGES_CONNEXION = {
  codeInvalide: 'Saisissez le code d\'invitation à 6 chiffres fourni par le Propriétaire.',
  codeRefuse: "Code d'invitation refusé par l'appareil maître.",
  maitreInjoignable: "Impossible de joindre l'appareil maître sur le réseau Wi-Fi local.",
  identifiantVide: 'Saisissez votre identifiant collaborateur.',
  pinInvalide: 'Saisissez votre code PIN à 6 chiffres.',
  compteIntrouvable: "Compte collaborateur introuvable sur l'appareil maître.",
  personnaliser:
    'Premier accès détecté : définissez votre nouveau mot de passe personnel et votre nouveau PIN à 6 chiffres ci-dessous.',
  mdpVide: 'Saisissez votre mot de passe.',
  nouveauMdpCourt: 'Votre nouveau mot de passe personnel doit contenir au moins 6 caractères.',
  confirmationMdp: 'La confirmation du nouveau mot de passe ne correspond pas.',
  mdpIdentique: 'Choisissez un mot de passe différent du mot de passe initial.',
  nouveauPinInvalide: 'Votre nouveau PIN personnel doit comporter exactement 6 chiffres.',
  confirmationPin: 'La confirmation du nouveau PIN ne correspond pas.',
  pinIdentique: 'Choisissez un PIN personnel différent du PIN initial.',
  connexionRefusee: "Connexion refusée par l'appareil maître.",
  communication: "Erreur de communication avec l'appareil maître sur le Wi-Fi local.",
} as const;

const SIX_CHIFFRES = /^\d{6}$/;

/** Chiffres du paramètre `invite`, coupés à 6 (pré-remplissage du code). */
export function codeDepuisInvite(invite: string): string {
  return invite.replace(/\D/g, '').slice(0, 6);
}

export type IssueInvitation = { ok: true; etat: EtatConnexion; information: string } | { ok: false; erreur: string };

export async function validerInvitation(envoyer: Envoi, codeSaisi: string, etiquette: string): Promise<IssueInvitation> {
  const code = codeSaisi.trim();
  if (!SIX_CHIFFRES.test(code)) return { ok: false, erreur: MESSAGES_CONNEXION.codeInvalide };
  const issue = await posterJson(envoyer, '/api/wifi/rejoindre', { code, device_label: etiquette });
  if (!issue.joint) return { ok: false, erreur: MESSAGES_CONNEXION.maitreInjoignable };
  const c = issue.corps;
  if (c.ok !== true || !texte(c, 'identifiant') || !texte(c, 'sel_hex')) {
    return { ok: false, erreur: texte(c, 'erreur') || MESSAGES_CONNEXION.codeRefuse };
  }
  const identifiant = texte(c, 'identifiant');
  const nom = texte(c, 'nom_complet') || identifiant;
  const premierAcces = c.premier_acces === true;
  return {
    ok: true,
    etat: { identifiant, nom, sel: texte(c, 'sel_hex'), selInvitation: true, aMotDePasse: c.a_mot_de_passe === true, premierAcces, codeInvite: code },
    information: premierAcces
      ? `Invitation validée pour ${nom}. Connectez-vous et personnalisez immédiatement votre mot de passe et votre PIN.`
      : `Invitation validée pour ${nom}. Saisissez vos identifiants.`,
  };
}

export interface SaisieConnexion {
  identifiant: string;
  motDePasse: string;
  pin: string;
  nouveauMdp: string;
  nouveauMdpConfirmation: string;
  nouveauPin: string;
  nouveauPinConfirmation: string;
}

/** Dérive plusieurs secrets à la fois (PBKDF2 hors du fil principal quand la page n'a pas de cryptographie native). */
export type HacherPlusieurs = (demandes: readonly { secret: string; selHex: string }[]) => Promise<string[]>;

export type IssueConnexion =
  | { type: 'erreur'; message: string; etat: EtatConnexion; jeton?: string }
  | { type: 'connecte'; jeton: string; compte: Compte; structure: Structure };

/** Contrôles de personnalisation du premier accès, dans l'ordre ; texte vide si tout va. */
export function erreurPersonnalisation(s: SaisieConnexion, aMotDePasse: boolean): string {
  if (s.nouveauMdp.length < 6) return MESSAGES_CONNEXION.nouveauMdpCourt;
  if (s.nouveauMdpConfirmation !== s.nouveauMdp) return MESSAGES_CONNEXION.confirmationMdp;
  if (aMotDePasse && s.nouveauMdp === s.motDePasse) return MESSAGES_CONNEXION.mdpIdentique;
  if (!SIX_CHIFFRES.test(s.nouveauPin)) return MESSAGES_CONNEXION.nouveauPinInvalide;
  if (s.nouveauPinConfirmation !== s.nouveauPin) return MESSAGES_CONNEXION.confirmationPin;
  if (s.nouveauPin === s.pin) return MESSAGES_CONNEXION.pinIdentique;
  return '';
}

export async function seConnecter(
  envoyer: Envoi,
  saisie: SaisieConnexion,
  etatDepart: EtatConnexion,
  etiquette: string,
  hacher: HacherPlusieurs,
  genererSel: () => string,
): Promise<IssueConnexion> {
  let etat = etatDepart;
  const erreur = (message: string, jeton?: string): IssueConnexion => ({ type: 'erreur', message, etat, ...(jeton ? { jeton } : {}) });
  const identifiant = saisie.identifiant.trim().toLowerCase();
  if (!identifiant) return erreur(MESSAGES_CONNEXION.identifiantVide);
  if (!SIX_CHIFFRES.test(saisie.pin)) return erreur(MESSAGES_CONNEXION.pinInvalide);

  if (!etat.sel) {
    const issue = await lireJson(envoyer, `/api/wifi/salt?identifiant=${encodeURIComponent(identifiant)}`);
    if (!issue.joint) return erreur(MESSAGES_CONNEXION.communication);
    const c = issue.corps;
    if (c.ok !== true || !texte(c, 'sel_hex')) return erreur(texte(c, 'erreur') || MESSAGES_CONNEXION.compteIntrouvable);
    etat = { ...etat, sel: texte(c, 'sel_hex'), aMotDePasse: c.a_mot_de_passe === true, premierAcces: c.premier_acces === true };
    if (etat.premierAcces && (!saisie.nouveauMdp || !saisie.nouveauPin)) return erreur(MESSAGES_CONNEXION.personnaliser);
  }
  if (etat.aMotDePasse && !saisie.motDePasse) return erreur(MESSAGES_CONNEXION.mdpVide);
  if (etat.premierAcces) {
    const probleme = erreurPersonnalisation(saisie, etat.aMotDePasse);
    if (probleme) return erreur(probleme);
  }

  // Les dérivations indépendantes partent ensemble (quatre au premier accès).
  const nouveauSel = etat.premierAcces ? genererSel() : '';
  const demandes = [{ secret: saisie.pin, selHex: etat.sel }];
  if (saisie.motDePasse) demandes.push({ secret: saisie.motDePasse, selHex: etat.sel });
  if (etat.premierAcces) demandes.push({ secret: saisie.nouveauPin, selHex: nouveauSel }, { secret: saisie.nouveauMdp, selHex: nouveauSel });
  let empreintes: string[];
  try {
    empreintes = await hacher(demandes);
  } catch {
    return erreur(MESSAGES_CONNEXION.communication);
  }
  const [pinHash, ...autres] = empreintes;
  const mdpHash = saisie.motDePasse ? (autres.shift() ?? '') : '';
  const [nouveauPinHash = '', nouveauMdpHash = ''] = etat.premierAcces ? autres : [];

  const issue = await posterJson(envoyer, '/api/wifi/login', {
    identifiant,
    pin_hash_hex: pinHash,
    mot_de_passe_hash_hex: mdpHash,
    code_invite: etat.codeInvite,
    nouveau_sel_hex: nouveauSel,
    nouveau_pin_hash_hex: nouveauPinHash,
    nouveau_mdp_hash_hex: nouveauMdpHash,
    device_label: etiquette,
  });
  if (!issue.joint) return erreur(MESSAGES_CONNEXION.communication);
  const c = issue.corps;
  const jeton = c.ok === true ? texte(c, 'token') : '';
  if (!jeton || c.compte === null || typeof c.compte !== 'object') return erreur(texte(c, 'erreur') || MESSAGES_CONNEXION.connexionRefusee, jeton || undefined);
  return { type: 'connecte', jeton, compte: c.compte as Compte, structure: structureSur(c.structure) };
}

/** Les valeurs par défaut, recouvertes par la structure reçue quand elle est un objet. */
export function structureSur(recue: unknown): Structure {
  return structureSurDefauts(recue);
}
