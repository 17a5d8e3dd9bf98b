// Ce que les éléments de la mise en page principale reçoivent du shell.
import type { Compte } from '../coeur/droits/compte';
import type { Permissions } from '../coeur/droits/roles';
import type { Theme } from '../documents/apparence/theme';
import type { Navigation } from './useNavigation';

export interface ContexteCoquille {
  navigation: Navigation;
  telephone: boolean;
  permissions: Permissions;
  modeCollaborateur: boolean;
  compte: Compte | null;
  theme: Theme;
  basculerTheme(): void;
  /** Bouton cadenas : verrou manuel, ou déconnexion en mode collaborateur. */
  verrouiller(): void;
}
