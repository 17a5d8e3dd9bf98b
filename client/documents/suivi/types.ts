import type { ProprietesEcranSecondaire, ProprietesEspaceModule } from '../../coeur/socle/contratsEcrans';

/** Ce que la coquille passe aux écrans de relances et de rapport, en plus des propriétés communes. */
export interface ProprietesEcranSuivi extends ProprietesEcranSecondaire {
  /** Ouvre une fiche dans l'espace de son module. */
  ouvrirFiche(moduleId: string, id: string): void;
  /** Mode collaborateur : les tables reçues du poste maître, lues à la place de la base locale. */
  tablesCollaborateur?: ProprietesEspaceModule['tablesCollaborateur'];
}
