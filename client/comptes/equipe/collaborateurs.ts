// Comptes collaborateurs et invitations dans le stockage : compte, liste d'invitations et journal écrits ensemble.
import { db } from '../../coeur/stockage/base';
import { META_INVITATIONS } from '../../coeur/stockage/clesStockage';
import { ecrireEnSerie } from '../../coeur/stockage/ecriture';
import { nouvelUuid } from '../../coeur/stockage/empreinte';
import type { Compte } from '../../coeur/droits/compte';
import type { Role } from '../../coeur/droits/roles';
import type { Invitation } from '../../coeur/socle/etatPartage';
import { genererSelHex, hacherSecret } from '../securite';
import { lireComptes } from '../depotComptes';
import { ajouterInvitation, creerInvitation, verifierInvitation } from './invitations';

export const MESSAGE_CHAMPS_CREATION =
  "Saisissez le nom complet, l'identifiant, un mot de passe initial (6 caractères min.) et un PIN initial à 6 chiffres.";
export const MESSAGE_IDENTIFIANT_EXISTANT = 'Cet identifiant existe déjà sur cet appareil.';

export interface SaisieCollaborateur {
  nomComplet: string;
  identifiant: string;
  motDePasse: string;
  pin: string;
  role: Exclude<Role, 'proprietaire'>;
  telephone: string;
}

export interface ResultatEquipe<T = undefined> {
  ok: boolean;
  message: string;
  valeur?: T;
}

/** Champs de création : le mot de passe compte tel que saisi (six espaces valent six caractères). */
export function champsCreationValides(s: SaisieCollaborateur): boolean {
  return s.nomComplet.trim() !== '' && s.identifiant.trim() !== '' && s.motDePasse.length >= 6 && /^\d{6}$/.test(s.pin);
}

export const normaliserIdentifiant = (identifiant: string): string => identifiant.trim().toLowerCase();

export function identifiantPris(comptes: readonly Pick<Compte, 'identifiant'>[], identifiant: string): boolean {
  const cherche = normaliserIdentifiant(identifiant);
  return comptes.some((c) => String(c.identifiant).toLowerCase() === cherche);
}

const lireInvitationsStockees = async (): Promise<Invitation[]> => {
  const entree = await db.meta.get(META_INVITATIONS);
  return Array.isArray(entree?.valeur) ? (entree.valeur as Invitation[]) : [];
};

/** Crée le compte et son invitation ; rend le compte, l'invitation et la liste stockée. */
export async function creerCollaborateur(
  saisie: SaisieCollaborateur,
  utilisateur: string,
  urlBase: string,
): Promise<ResultatEquipe<{ compte: Compte; invitation: Invitation; invitations: Invitation[] }>> {
  if (!champsCreationValides(saisie)) return { ok: false, message: MESSAGE_CHAMPS_CREATION };
  const identifiant = normaliserIdentifiant(saisie.identifiant);
  if (identifiantPris(await lireComptes(), identifiant)) return { ok: false, message: MESSAGE_IDENTIFIANT_EXISTANT };

  const sel = genererSelHex();
  const [pinHash, motDePasseHash] = await Promise.all([hacherSecret(saisie.pin, sel), hacherSecret(saisie.motDePasse, sel)]);
  const compte: Compte = {
    id: nouvelUuid(),
    identifiant,
    nom_affiche: identifiant,
    nom_complet: saisie.nomComplet.trim(),
    role: saisie.role,
    sel_hex: sel,
    pin_hash_hex: pinHash,
    mot_de_passe_hash_hex: motDePasseHash,
    actif: true,
    premier_acces: true,
    telephone_whatsapp: saisie.telephone.trim(),
    cree_le: new Date().toISOString(),
  };
  const invitation = creerInvitation(compte.id, identifiant, compte.nom_complet, compte.telephone_whatsapp ?? '', urlBase);
  const invitations = await ecrireEnSerie({
    tables: ['comptes', 'meta'],
    utilisateur,
    preparer: async () => ({
      journal: { action: 'AJOUT_COLLABORATEUR', cible: identifiant, details: saisie.role },
      ecrire: async () => {
        // Relu dans la transaction : deux créations rapprochées ne donnent pas deux fois le même identifiant.
        if (identifiantPris((await db.comptes.toArray()) as unknown as Compte[], identifiant)) throw new Error(MESSAGE_IDENTIFIANT_EXISTANT);
        await db.comptes.add({ ...compte });
        const liste = ajouterInvitation(await lireInvitationsStockees(), invitation);
        await db.meta.put({ cle: META_INVITATIONS, valeur: liste });
        return liste;
      },
    }),
  }).catch((e: unknown) => (e instanceof Error && e.message === MESSAGE_IDENTIFIANT_EXISTANT ? null : Promise.reject(e)));
  if (!invitations) return { ok: false, message: MESSAGE_IDENTIFIANT_EXISTANT };
  return {
    ok: true,
    message: `Collaborateur créé (premier accès protégé). Invitation ${invitation.code} valable 15 minutes prête.`,
    valeur: { compte, invitation, invitations },
  };
}

/** Nouvelle invitation pour un compte existant (sans entrée de journal). */
export async function inviterDeNouveau(compte: Compte, urlBase: string): Promise<{ invitation: Invitation; invitations: Invitation[]; message: string }> {
  const invitation = creerInvitation(compte.id, compte.identifiant, compte.nom_complet, compte.telephone_whatsapp ?? '', urlBase);
  const invitations = await db.transaction('rw', db.meta, async () => {
    const liste = ajouterInvitation(await lireInvitationsStockees(), invitation);
    await db.meta.put({ cle: META_INVITATIONS, valeur: liste });
    return liste;
  });
  return { invitation, invitations, message: `Nouvelle invitation 15 minutes générée pour ${compte.nom_complet} : code ${invitation.code}.` };
}

/** Révoque un compte actif ou réactive un compte révoqué ; le propriétaire n'est jamais touché. */
export async function basculerAcces(compte: Compte, utilisateur: string): Promise<ResultatEquipe> {
  if (compte.role === 'proprietaire') return { ok: false, message: '' };
  const actif = compte.actif !== true;
  await ecrireEnSerie({
    tables: ['comptes'],
    utilisateur,
    preparer: async () => ({
      journal: { action: actif ? 'REACTIVATION_COLLAB' : 'REVOCATION_COLLAB', cible: compte.identifiant, details: String(compte.role) },
      ecrire: async () => {
        const stocke = await db.comptes.get(compte.id);
        await db.comptes.put({ ...(stocke ?? compte), actif });
      },
    }),
  });
  return { ok: true, message: actif ? `Compte ${compte.identifiant} réactivé.` : `Accès de ${compte.identifiant} révoqué immédiatement.` };
}

/** Vérification à la main d'un code : toutes les invitations qui le portent deviennent « consommee ». */
export async function validerCodeInvitation(codeSaisi: string, maintenant = Date.now()): Promise<ResultatEquipe<Invitation[]>> {
  const code = codeSaisi.trim();
  if (!/^\d{6}$/.test(code)) return { ok: false, message: "Saisissez le code d'invitation à 6 chiffres." };
  const liste = await lireInvitationsStockees();
  const invitation = liste.find((i) => i.code === code);
  if (!invitation) return { ok: false, message: "Aucun code d'invitation correspondant trouvé sur cet appareil maître." };
  const verification = verifierInvitation(invitation, code, maintenant);
  if (!verification.valide) return { ok: false, message: verification.raison || 'Code refusé.' };
  const nouvelle = liste.map((i) => (i.code === code ? { ...i, statut: 'consommee' } : i));
  await ecrireEnSerie({
    tables: ['meta'],
    utilisateur: invitation.identifiant,
    preparer: async () => ({
      journal: { action: 'INVITATION_VALIDEE', cible: code, details: '15min_ok' },
      ecrire: async () => {
        await db.meta.put({ cle: META_INVITATIONS, valeur: nouvelle });
      },
    }),
  });
  return {
    ok: true,
    message: `Invitation ${code} vérifiée et validée pour ${invitation.nom_complet} (${invitation.identifiant}). Ce collaborateur peut se connecter.`,
    valeur: nouvelle,
  };
}
