// Garde de permission des destinations : refus silencieux.
import type { Permissions } from '../coeur/droits/roles';
import type { Ecran } from '../coeur/socle/destinations';

export function destinationAutorisee(ecran: Ecran, permissions: Permissions, modeCollaborateur: boolean): boolean {
  switch (ecran) {
    case 'equipe':
      return permissions.peutGererEquipe && !modeCollaborateur;
    case 'journal':
      return permissions.peutVoirAudit && !modeCollaborateur;
    case 'parametres':
      return permissions.peutGererParametres && !modeCollaborateur;
    default:
      return true;
  }
}
