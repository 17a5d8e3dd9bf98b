export { largeurEstimeeEm, compatibleDemiColonne } from './largeur';
export { agencementMobile, apparierMobile } from './mobile';
export { profilLargeur, POIDS_PROFIL } from './profil';
export { repartirPourcentages } from './pourcentages';
export { agencementFormulaire } from './lignes';
export type { ChampAgencable, ColonneMobile, EntreeAgencement, ProfilLargeur } from './types';
