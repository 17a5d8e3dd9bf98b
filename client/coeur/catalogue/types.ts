// Définition déclarative d'un module : chaque écran, tableau, document et échange en découle.

export type TypeChamp = 'texte' | 'date' | 'select' | 'statut' | 'entier' | 'decimal' | 'montant' | 'calcule' | 'textarea';

export type IdModule = 'module1' | 'module2' | 'module3' | 'module4' | 'module5';

/** Valeurs d'une fiche : une propriété par `cle` de champ (clés absentes permises). */
export type ValeursFiche = Readonly<Record<string, unknown>>;

export interface DefinitionChamp {
  readonly cle: string;
  readonly libelle: string;
  readonly type: TypeChamp;
  readonly obligatoire?: boolean;
  readonly court?: boolean;
  /** Choix des champs `select` et `statut` ; le premier est la valeur par défaut, sauf avec `sansDefaut`. */
  readonly options?: readonly string[];
  /** Valeur automatique d'une nouvelle fiche. */
  readonly auto?: () => string;
  /**
   * Fait clinique ou date à venir : une nouvelle fiche le laisse vide (ni première option, ni date du jour),
   * la règle « obligatoire » fait choisir.
   */
  readonly sansDefaut?: boolean;
  /** Obligatoire seulement quand le champ `cle` a une valeur, hors des valeurs `sauf`. */
  readonly obligatoireApres?: { readonly cle: string; readonly sauf: readonly string[] };
  /** Cohérences d'une date, signalées sous le champ sans bloquer l'enregistrement. */
  readonly controleDate?: ControleDate;
  /** Formule d'un champ `calcule`, réévaluée à chaque changement. */
  readonly calcule?: (valeurs: ValeursFiche) => number;
}

export interface ControleDate {
  /** Date d'un fait déjà survenu : jamais dans le futur. */
  readonly pasDansLeFutur?: boolean;
  /** Pas avant la date du champ nommé. */
  readonly pasAvant?: string;
  /** Au plus `mois` mois après la date du champ nommé. */
  readonly auPlusMoisApres?: { readonly cle: string; readonly mois: number };
  /** Strictement après la date du champ nommé (un rendez-vous suivant n'est pas le jour même). */
  readonly apres?: string;
  /** Attendue vide tant que le champ `cle` vaut l'une des `valeurs` (résultat encore attendu). */
  readonly videSi?: { readonly cle: string; readonly valeurs: readonly string[] };
  /** Au plus `mois` mois avant une date lue sur une fiche liée (si cette fiche est retrouvée). */
  readonly auPlusMoisAvantLiee?: { readonly lien: LienDate; readonly mois: number };
}

/** Dates lues sur une fiche liée, fournies par le formulaire quand il retrouve la fiche. */
export type LienDate = 'inclusion_mere';

export interface DefinitionIndicateur {
  readonly libelle: string;
  readonly estMontant: boolean;
  /** Part d'une fiche dans l'indicateur : la valeur d'un ensemble est la somme des parts, dans l'ordre des fiches. */
  readonly parFiche: (fiche: ValeursFiche) => number;
  readonly formule: (fiches: readonly ValeursFiche[]) => number;
}

export interface DefinitionDocument {
  readonly id: string;
  readonly nom: string;
  readonly format: 'A4';
  readonly signable: boolean;
}

export interface TriDefaut {
  readonly colonne: string;
  readonly sens: 'asc' | 'desc';
}

export interface DefinitionModule {
  readonly id: IdModule;
  readonly nom: string;
  readonly nomCourt: string;
  readonly icone: string;
  readonly table: string;
  readonly objetCentral: string;
  readonly champs: readonly DefinitionChamp[];
  /** Six colonnes de liste ; les quatre premières sont aussi des index du stockage. */
  readonly colonnes: readonly string[];
  readonly triDefaut: TriDefaut;
  readonly indicateurs: readonly DefinitionIndicateur[];
  readonly documents: readonly DefinitionDocument[];
  readonly exemples: readonly ValeursFiche[];
}
