import { module1, module2, module3, module4, module5 } from '../catalogue/modules';
import type { DefinitionModule } from '../catalogue/types';
import { grouperEpisodes, type Episode } from './episodes';
import { ajouterMois, numeroJour } from './jours';
import { estPcr1, estPcr2, estPcrNaissance, estSerologie } from './options';

// Liens entre modules par les codes que portent déjà les formulaires.
//
// Règle de correspondance (la seule, écrite ici pour être montrée telle quelle) :
// 1. le texte du champ de lien est lu sans les espaces de tête ; un « Enfant de » initial est retiré ;
// 2. le code est le premier mot qui reste : tout jusqu'au premier espace, tiret long « — », parenthèse, virgule
//    ou point-virgule ; il est comparé en majuscules ;
// 3. ce code doit être exactement le « N° cohorte PTME » d'un dossier mère (ou, pour un examen d'enfant, le
//    « N° accouchement » d'une naissance) ; sinon le lien est « non reconnu » et montré comme tel, jamais deviné ;
// 4. un examen d'enfant qui ne porte que le code de la mère va à l'enfant dont la date de naissance est notée sur
//    l'examen ; sans cette date, à la naissance la plus proche avant le prélèvement dont l'âge convient à l'étape
//    (voir AGES_ETAPES) ; des jumeaux ou aucun enfant d'un âge qui convient : montré, jamais deviné.
export const REGLE_CORRESPONDANCE =
  "Le code lu est le premier mot du champ de lien (après « Enfant de » pour l'enfant), en majuscules ; il doit être exactement un N° cohorte PTME (ou un N° accouchement pour l'enfant). Un examen qui ne porte que le code de la mère va à l'enfant dont la date de naissance y est notée, sinon à la naissance la plus proche avant le prélèvement dont l'âge convient à l'étape ; pour des jumeaux, il doit porter le N° accouchement.";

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

const ENFANT_DE = /^enfant\s+de\s+/iu;

/**
 * Fin du code : un blanc (les caractères de `\s` : tabulations et sauts de ligne, espaces Unicode, U+FEFF), un tiret
 * long, une parenthèse, une virgule ou un point-virgule. Lu caractère par caractère : appelé pour chaque fiche liée.
 */
function finDuCode(c: number): boolean {
  if (c < 0x80) return c === 0x20 || c === 0x28 || c === 0x29 || c === 0x2c || c === 0x3b || (c >= 0x09 && c <= 0x0d);
  return c === 0x2014 || c === 0xa0 || c === 0x1680 || (c >= 0x2000 && c <= 0x200a) || c === 0x2028 || c === 0x2029 || c === 0x202f || c === 0x205f || c === 0x3000 || c === 0xfeff;
}

/** Le code lu dans un champ de lien selon la règle ci-dessus ; '' quand le champ est vide. */
export function codeDuLien(texte: unknown): string {
  let t = String(texte ?? '').trim();
  // Seul un texte qui commence par « e » peut porter « Enfant de » : les autres évitent l'expression.
  const premier = t.charCodeAt(0);
  if (premier === 0x65 || premier === 0x45) t = t.replace(ENFANT_DE, '');
  let fin = 0;
  while (fin < t.length && !finDuCode(t.charCodeAt(fin))) fin++;
  return (fin === t.length ? t : t.slice(0, fin)).toUpperCase();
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

/** Une naissance datée (jour `null` : date de naissance vide ou impossible). */
export interface NaissanceDatee {
  fiche: Fiche;
  jour: number | null;
}

/** Examen d'enfant rattaché à aucune naissance : code inconnu, mère sans naissance datée avant le prélèvement, ou jumeaux. */
export interface ExamenSansNaissance extends LienNonReconnu {
  cause: 'code_inconnu' | 'aucune_naissance' | 'jumeaux' | 'date_illisible' | 'age_incompatible' | 'date_naissance_inconnue';
}

/** Examen rattaché à une naissance postérieure au prélèvement : il ne compte pas, il est montré. */
export interface ExamenAvantNaissance extends RefFiche {
  prelevement: number;
  naissance: number;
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
  /** Naissance à laquelle appartient un examen d'enfant : un examen, un enfant. */
  naissanceDe: Map<Fiche, Fiche>;
  /** Naissances de chaque mère reconnue, par date croissante. */
  naissancesDeMere: Map<string, NaissanceDatee[]>;
  /** Grossesses (épisodes) de chaque mère reconnue, par début croissant ; la dernière est l'épisode en cours. */
  episodes: Map<string, Episode[]>;
  /** Épisode auquel appartient chaque naissance d'une mère reconnue. */
  episodeDe: Map<Fiche, Episode>;
  /** Examens de chaque naissance. */
  examensDe: Map<Fiche, Fiche[]>;
  nonReconnus: LienNonReconnu[];
  examensSansNaissance: ExamenSansNaissance[];
  examensAvantNaissance: ExamenAvantNaissance[];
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
    naissancesDeMere: new Map(),
    examensDe: new Map(),
    episodes: new Map(),
    episodeDe: new Map(),
    nonReconnus: [],
    examensSansNaissance: [],
    examensAvantNaissance: [],
  };
  // À code égal, la fiche d'identifiant le plus petit l'emporte (jamais l'ordre de stockage) : les doublons de N°
  // accouchement sont montrés par le contrôle de qualité ; plusieurs dossiers d'une mère sont ses grossesses (épisodes).
  const codesMeres = base.meres.map((m) => codeNormalise(m.code_patiente));
  // Un seul objet texte par code de mère (le premier lu) : toutes les tables de la base le reprennent, et chaque
  // recherche par ce code le retrouve à l'identique au lieu de comparer deux textes égaux caractère par caractère.
  const uniques = new Map<string, string>();
  for (let i = 0; i < base.meres.length; i++) {
    const m = base.meres[i];
    let code = codesMeres[i];
    if (!code) continue;
    const unique = uniques.get(code);
    if (unique === undefined) uniques.set(code, code);
    else codesMeres[i] = code = unique;
    const connue = base.merParCode.get(code);
    if (!connue || idAvant(m, connue)) base.merParCode.set(code, m);
  }
  for (const n of base.naissances) {
    const code = codeNormalise(n.code_naissance);
    const connue = base.naissanceParCode.get(code);
    if (code && (!connue || idAvant(n, connue))) base.naissanceParCode.set(code, n);
  }
  for (const { module, champ, cle } of CHAMPS_LIEN) {
    for (const fiche of base[cle] as Fiche[]) {
      const code = codeDuLien(fiche[champ]);
      const naissance = module === module4 ? base.naissanceParCode.get(code) : undefined;
      if (naissance) {
        // Les naissances sont liées avant les examens : la mère de l'enfant est déjà connue.
        base.naissanceDe.set(fiche, naissance);
        const codeMere = base.mereDe.get(naissance);
        if (codeMere !== undefined) base.mereDe.set(fiche, codeMere);
      } else {
        const codeMere = uniques.get(code);
        if (codeMere !== undefined) base.mereDe.set(fiche, codeMere);
        else base.nonReconnus.push({ ...refFiche(module, fiche), champ, texte: String(fiche[champ] ?? '') });
      }
    }
  }
  for (const n of base.naissances) {
    const code = base.mereDe.get(n);
    if (!code) continue;
    const liste = base.naissancesDeMere.get(code);
    const datee = { fiche: n, jour: numeroJour(n.date_accouchement) };
    if (liste) liste.push(datee);
    else base.naissancesDeMere.set(code, [datee]);
  }
  for (const liste of base.naissancesDeMere.values()) if (liste.length > 1) liste.sort((a, b) => (a.jour ?? -Infinity) - (b.jour ?? -Infinity) || (idAvant(a.fiche, b.fiche) ? -1 : 1));
  grouperEpisodes(base, codesMeres);
  for (const e of base.examens) {
    let naissance = base.naissanceDe.get(e);
    if (!naissance) {
      naissance = naissanceParDate(base, e);
      if (!naissance) continue;
      base.naissanceDe.set(e, naissance);
    }
    // Un prélèvement daté avant la naissance à laquelle il est lié est une erreur de saisie : il ne compte pas.
    const prelevement = numeroJour(e.date_prelevement);
    const ne = numeroJour(naissance.date_accouchement);
    if (prelevement !== null && ne !== null && prelevement < ne) {
      base.examensAvantNaissance.push({ ...refFiche(module4, e), prelevement, naissance: ne });
      continue;
    }
    const liste = base.examensDe.get(naissance);
    if (liste) liste.push(e);
    else base.examensDe.set(naissance, [e]);
  }
  return base;
}

/** Ordre stable entre deux fiches : par identifiant. */
export function idAvant(a: Fiche, b: Fiche): boolean {
  return String(a.id ?? '') < String(b.id ?? '');
}

/**
 * Âge (en jours, bornes incluses) auquel chaque étape se fait : PCR à la naissance 0-7 jours, PCR de 6 semaines
 * 4-12 semaines, PCR de 9 mois 6-12 mois, test final à partir de 15 mois. Une PCR de confirmation (ou une étape
 * vide) se fait à tout âge de suivi, jusqu'à 36 mois.
 */
export function ageConvient(type: unknown, naissance: number, prelevement: number): boolean {
  const age = prelevement - naissance;
  if (age < 0) return false;
  if (estPcrNaissance(type)) return age <= 7;
  if (estPcr1(type)) return age >= 28 && age <= 84;
  if (estPcr2(type)) return prelevement >= ajouterMois(naissance, 6) && prelevement <= ajouterMois(naissance, 12);
  if (estSerologie(type)) return prelevement >= ajouterMois(naissance, 15);
  return prelevement <= ajouterMois(naissance, 36);
}

/**
 * Examen qui ne désigne que sa mère : la date de naissance notée sur l'examen désigne l'enfant ; sinon, parmi les
 * naissances de la mère avant le prélèvement dont l'âge convient à l'étape, la plus proche. Deux enfants nés ce
 * jour-là (jumeaux), aucun enfant de cette date ou de cet âge : l'examen n'est pas deviné, il est montré.
 */
function sansNaissance(base: BaseSuivi, e: Fiche, cause: ExamenSansNaissance['cause']): undefined {
  base.examensSansNaissance.push({ ...refFiche(module4, e), champ: 'identifiant_nourrisson', texte: String(e.identifiant_nourrisson ?? ''), cause });
  return undefined;
}

function naissanceParDate(base: BaseSuivi, e: Fiche): Fiche | undefined {
  const sans = (cause: ExamenSansNaissance['cause']) => sansNaissance(base, e, cause);
  const codeMere = base.mereDe.get(e);
  if (!codeMere) return sans('code_inconnu');
  const naissances = (base.naissancesDeMere.get(codeMere) ?? []).filter((n) => n.jour !== null);
  const neLe = numeroJour(e.date_naissance_enfant);
  if (neLe !== null) {
    const memeJour = naissances.filter((n) => n.jour === neLe);
    if (memeJour.length === 0) return sans('date_naissance_inconnue');
    return memeJour.length > 1 ? sans('jumeaux') : memeJour[0].fiche;
  }
  const prelevement = numeroJour(e.date_prelevement);
  if (prelevement === null) return sans('date_illisible');
  const avant = naissances.filter((n) => (n.jour as number) <= prelevement);
  if (avant.length === 0) return sans('aucune_naissance');
  const candidates = avant.filter((n) => ageConvient(e.type_test_pcr, n.jour as number, prelevement));
  if (candidates.length === 0) return sans('age_incompatible');
  const derniere = candidates[candidates.length - 1];
  if (candidates.length > 1 && candidates[candidates.length - 2].jour === derniere.jour) return sans('jumeaux');
  return derniere.fiche;
}
