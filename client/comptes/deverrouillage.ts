// Contrôle du code PIN de l'écran de verrouillage ; chaque tentative coûte un hachage complet.
import { estActif, type Compte } from '../coeur/droits/compte';
import { hacherSecret } from './securite';

export type ResultatDeverrouillage = { ok: true; compte: Compte } | { ok: false; message: string; viderPin: boolean };

export async function verifierDeverrouillage(
  comptes: readonly Compte[],
  identifiantSaisi: string,
  pin: string,
  hacher: (secret: string, sel: string) => Promise<string> = hacherSecret,
): Promise<ResultatDeverrouillage> {
  const identifiant = identifiantSaisi.trim().toLowerCase();
  if (identifiant === '') return { ok: false, message: 'Sélectionnez ou saisissez votre identifiant.', viderPin: false };
  if (!/^\d{6}$/.test(pin)) return { ok: false, message: 'Saisissez votre code PIN personnel à 6 chiffres.', viderPin: false };
  const compte = comptes.find((c) => c.identifiant.toLowerCase() === identifiant);
  if (!compte) return { ok: false, message: 'Identifiant introuvable sur cet appareil.', viderPin: false };
  if (!estActif(compte)) return { ok: false, message: 'Ce compte a été révoqué par le Propriétaire.', viderPin: false };
  const empreinte = await hacher(pin, compte.sel_hex);
  if (empreinte !== compte.pin_hash_hex) return { ok: false, message: 'Code PIN incorrect. Veuillez réessayer.', viderPin: true };
  return { ok: true, compte };
}

/** Texte d'état sous les six points du PIN. */
export function texteEtatPin(longueur: number, verification: boolean): string {
  if (verification) return 'Vérification sécurisée…';
  if (longueur === 0) return 'Saisissez vos 6 chiffres';
  if (longueur >= 6) return 'PIN complet — prêt à déverrouiller';
  return `${longueur} / 6 chiffres saisis`;
}

/** Comptes proposés au choix : les actifs ; identifiant présélectionné : premier actif, sinon premier compte. */
export function comptesProposes(comptes: readonly Compte[]): { actifs: Compte[]; preselection: string } {
  const actifs = comptes.filter(estActif);
  return { actifs, preselection: actifs[0]?.identifiant ?? comptes[0]?.identifiant ?? '' };
}
