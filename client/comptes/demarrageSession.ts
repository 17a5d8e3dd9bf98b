// Décision de démarrage sur l'appareil du propriétaire : assistant, session reprise ou écran PIN.
import { estActif, type Compte } from '../coeur/droits/compte';

export const RAISON_DEMARRAGE = 'Saisissez votre code PIN à 6 chiffres pour accéder à vos données locales.';

export type Decision =
  | { etape: 'initialisation' }
  | { etape: 'session'; compte: Compte }
  | { etape: 'verrou'; compte: Compte; raison: string };

export function deciderDemarrage(comptes: readonly Compte[], sessionUid: string | null): Decision {
  if (comptes.length === 0) return { etape: 'initialisation' };
  const repris = sessionUid ? comptes.find((c) => c.id === sessionUid && estActif(c)) : undefined;
  if (repris) return { etape: 'session', compte: repris };
  return { etape: 'verrou', compte: comptes[0], raison: RAISON_DEMARRAGE };
}
