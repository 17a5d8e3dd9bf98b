// Table des destinations du shell et de leurs drapeaux de présentation.
export type Ecran = 'accueil' | 'module' | 'parametres' | 'equipe' | 'journal' | 'formation' | 'aide' | 'apropos' | 'relances' | 'rapport';

export interface Destination {
  readonly ecran: Ecran;
  readonly titreDefaut: string;
  readonly estSecondaire: boolean;
  readonly afficherBarreContextuelle: boolean;
  readonly afficherBarreInferieure: boolean;
  readonly afficherBoutonAccueil: boolean;
}

function secondaire(ecran: Ecran, titreDefaut: string): Destination {
  return { ecran, titreDefaut, estSecondaire: true, afficherBarreContextuelle: true, afficherBarreInferieure: false, afficherBoutonAccueil: true };
}

export const DESTINATIONS: Readonly<Record<Ecran, Destination>> = {
  accueil: { ecran: 'accueil', titreDefaut: 'Tableau de bord', estSecondaire: false, afficherBarreContextuelle: false, afficherBarreInferieure: true, afficherBoutonAccueil: false },
  module: { ecran: 'module', titreDefaut: 'Module métier', estSecondaire: false, afficherBarreContextuelle: false, afficherBarreInferieure: true, afficherBoutonAccueil: true },
  parametres: secondaire('parametres', 'Paramètres'),
  equipe: secondaire('equipe', 'Équipe & Wi-Fi local'),
  journal: secondaire('journal', "Journal d'audit SHA-256"),
  formation: secondaire('formation', 'Formation hors ligne'),
  aide: secondaire('aide', 'Aide interactive'),
  apropos: secondaire('apropos', 'À propos'),
  relances: secondaire('relances', 'Relances du jour'),
  rapport: secondaire('rapport', 'Rapport PTME'),
};

/** Entrée de navigation : l'écran et, pour `module`, l'identifiant du module. */
export interface EntreeNavigation {
  readonly ecran: Ecran;
  readonly moduleId?: string;
}

export function entreesEgales(a: EntreeNavigation, b: EntreeNavigation): boolean {
  return a.ecran === b.ecran && (a.moduleId ?? '') === (b.moduleId ?? '');
}
