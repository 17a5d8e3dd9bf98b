/** Une fiche telle que stockée : une propriété par champ plus les champs techniques. */
export type Fiche = Readonly<Record<string, unknown>>;

/** Comment une colonne se compare : nombres, dates JJ/MM/AAAA ou texte en collation française. */
export type NatureTri = 'nombre' | 'date' | 'texte';

export type SensTri = 'asc' | 'desc';

export const TOUS = 'TOUS';
