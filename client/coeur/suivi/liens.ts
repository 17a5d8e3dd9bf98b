import { module1, module2, module3, module4, module5 } from '../catalogue/modules';
import type { DefinitionModule } from '../catalogue/types';

// Liens entre modules par les codes que portent déjà les formulaires.
//
// Règle de correspondance (la seule, écrite ici pour être montrée telle quelle) :
// 1. le texte du champ de lien est lu sans les espaces de tête ; un « Enfant de » initial est retiré ;
// 2. le code est le premier mot qui reste : tout jusqu'au premier espace, tiret long « — », parenthèse, virgule
//    ou point-virgule ; il est comparé en majuscules ;
// 3. ce code doit être exactement le « N° cohorte PTME » d'un dossier mère (ou, pour un examen d'enfant, le
//    « N° accouchement » d'une naissance) ; sinon le lien est « non reconnu » et montré comme tel, jamais deviné.
export const REGLE_CORRESPONDANCE =
  "Le code lu est le premier mot du champ de lien (après « Enfant de » pour l'enfant), en majuscules ; il doit être exactement un N° cohorte PTME (ou un N° accouchement pour l'enfant).";

export type Fiche = Readonly<Record<string, unknown>>;

/** Tables des cinq modules par nom de table (stockage local ou copie reçue en mode collaborateur). */
export type TablesModules = Readonly<Record<string, readonly Fiche[] | undefined>>;

export interface OptionsSuivi {
  /** Les fiches d'exemple ne comptent que sur demande. */
  inclureExemples?: boolean;
}

/** Une fiche désignée : de quoi l'afficher et l'ouvrir. */
export interface RefFiche {
  moduleId: DefinitionModule['id'];
  id: string;
  code: string;
}

/** Lien qui ne mène à aucune fiche connue. */
export interface LienNonReconnu extends RefFiche {
  champ: string;
  texte: string;
}

const SEPARATEURS = /[\s—(),;]/u;

/** Le code lu dans un champ de lien selon la règle ci-dessus ; '' quand le champ est vide. */
export function codeDuLien(texte: unknown): string {
  let t = String(texte ?? '').trim();
  t = t.replace(/^enfant\s+de\s+/iu, '');
  const fin = t.search(SEPARATEURS);
  return (fin < 0 ? t : t.slice(0, fin)).toUpperCase();
}

export function codeNormalise(texte: unknown): string {
  return String(texte ?? '').trim().toUpperCase();
}

/** Fiches opérationnelles : jamais de formation, les exemples seulement sur demande. */
export function fichesOperationnelles(fiches: readonly Fiche[] | undefined, options: OptionsSuivi): Fiche[] {
  if (!fiches) return [];
  return fiches.filter((f) => f.est_formation !== true && (options.inclureExemples === true || f.est_exemple !== true));
}

export function refFiche(module: DefinitionModule, fiche: Fiche): RefFiche {
  const code = String(fiche[module.champs[0].cle] ?? '').trim();
  return { moduleId: module.id, id: String(fiche.id ?? ''), code: code || String(fiche.id ?? '').slice(0, 8) };
}

/** Les cinq tables filtrées, les dossiers mères et les naissances indexés par code, et les liens non reconnus. */
export interface BaseSuivi {
  meres: Fiche[];
  dispensations: Fiche[];
  naissances: Fiche[];
  examens: Fiche[];
  visites: Fiche[];
  merParCode: Map<string, Fiche>;
  naissanceParCode: Map<string, Fiche>;
  /** Code mère de chaque fiche liée (par fiche) ; absent = lien non reconnu. */
  mereDe: Map<Fiche, string>;
  /** Naissance désignée par un examen d'enfant, quand l'examen porte un N° accouchement. */
  naissanceDe: Map<Fiche, Fiche>;
  nonReconnus: LienNonReconnu[];
}

const CHAMPS_LIEN: readonly { module: DefinitionModule; champ: string; cle: keyof BaseSuivi }[] = [
  { module: module2, champ: 'dossier_patiente', cle: 'dispensations' },
  { module: module3, champ: 'dossier_mere', cle: 'naissances' },
  { module: module4, champ: 'identifiant_nourrisson', cle: 'examens' },
  { module: module5, champ: 'dossier_concerne', cle: 'visites' },
];

// Les tables lues une fois servent à la liste du jour puis à chaque période du rapport : la base liée est gardée
// par objet de tables et disparaît avec lui. Un objet de tables est donc traité comme figé : nouvelles données,
// nouvel objet (c'est ce que font les écrans, qui relisent la base à chaque ouverture).
const bases = new WeakMap<TablesModules, Map<boolean, BaseSuivi>>();

export function construireBase(tables: TablesModules, options: OptionsSuivi = {}): BaseSuivi {
  const exemples = options.inclureExemples === true;
  let parOption = bases.get(tables);
  if (!parOption) bases.set(tables, (parOption = new Map()));
  const connue = parOption.get(exemples);
  if (connue) return connue;
  const base = lierTables(tables, options);
  parOption.set(exemples, base);
  return base;
}

function lierTables(tables: TablesModules, options: OptionsSuivi): BaseSuivi {
  const base: BaseSuivi = {
    meres: fichesOperationnelles(tables[module1.table], options),
    dispensations: fichesOperationnelles(tables[module2.table], options),
    naissances: fichesOperationnelles(tables[module3.table], options),
    examens: fichesOperationnelles(tables[module4.table], options),
    visites: fichesOperationnelles(tables[module5.table], options),
    merParCode: new Map(),
    naissanceParCode: new Map(),
    mereDe: new Map(),
    naissanceDe: new Map(),
    nonReconnus: [],
  };
  // À code égal, le premier dossier rencontré l'emporte : deux dossiers pour un même code restent visibles dans le module.
  for (const m of base.meres) {
    const code = codeNormalise(m.code_patiente);
    if (code && !base.merParCode.has(code)) base.merParCode.set(code, m);
  }
  for (const n of base.naissances) {
    const code = codeNormalise(n.code_naissance);
    if (code && !base.naissanceParCode.has(code)) base.naissanceParCode.set(code, n);
  }
  for (const { module, champ, cle } of CHAMPS_LIEN) {
    for (const fiche of base[cle] as Fiche[]) {
      const code = codeDuLien(fiche[champ]);
      const naissance = module === module4 ? base.naissanceParCode.get(code) : undefined;
      const codeMere = naissance ? codeDuLien(naissance.dossier_mere) : code;
      if (naissance) base.naissanceDe.set(fiche, naissance);
      if (base.merParCode.has(codeMere)) base.mereDe.set(fiche, codeMere);
      else if (!naissance) base.nonReconnus.push({ ...refFiche(module, fiche), champ, texte: String(fiche[champ] ?? '') });
    }
  }
  return base;
}
