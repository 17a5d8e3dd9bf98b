// Ce dont le moteur d'agencement a besoin d'une définition de champ (forme compatible avec le catalogue).
export interface ChampAgencable {
  cle: string;
  libelle: string;
  type: string;
  obligatoire?: boolean;
  court?: boolean;
  options?: readonly string[];
}

export type ProfilLargeur = 'pleine_largeur' | 'etendu' | 'genereux' | 'modere' | 'compact';

export type ColonneMobile = 'half' | 'full';

export interface EntreeAgencement {
  cle: string;
  profil: ProfilLargeur;
  poidsBase: number;
  ligneIndex: number;
  pourcentage: number;
}
