import { calculerCascade, LIBELLES_DENOMINATEURS, LIBELLES_ETAPES, ORDRE_ETAPES, type CleEtape } from './cascade';
import { numeroJourLocal, texteJour } from './jours';
import type { TablesModules } from './liens';
import { bornesPeriode, codePeriode, libellePeriode, type Periode } from './periodes';

// Export agrégé pour le système d'information sanitaire du district (ensemble de valeurs « dataValueSets »,
// en JSON et sous sa forme CSV). Un chiffre sans identifiant valide n'est jamais envoyé : il est listé. Les
// fiches d'exemple et de formation n'y entrent jamais, et une période n'est dite complète que sur demande.

/** Identifiant du système du district : 11 caractères, lettres et chiffres ASCII, commençant par une lettre. */
export const FORME_IDENTIFIANT = /^[A-Za-z][A-Za-z0-9]{10}$/;
/** Code du système du district : 1 à 50 caractères visibles, sans guillemet ni espace en bord. */
export const FORME_CODE = /^[^\s"\u0000-\u001f\u007f](?:[^"\u0000-\u001f\u007f]{0,48}[^\s"\u0000-\u001f\u007f])?$/u;

/** Désignation des objets du district : par identifiant (UID) ou par code. */
export type SchemaIdentifiants = 'UID' | 'CODE';

export function identifiantValide(texte: string, schema: SchemaIdentifiants = 'UID'): boolean {
  return (schema === 'CODE' ? FORME_CODE : FORME_IDENTIFIANT).test(texte);
}

export interface CorrespondanceEtape {
  /** Élément de données. */
  dataElement: string;
  /** Combinaison d'options de catégorie ; vide = celle par défaut du district (membre omis). */
  categoryOptionCombo: string;
}

export interface ReglagesDhis2 {
  /** Désignation de l'unité, de l'ensemble, des éléments et des combinaisons. */
  idScheme: SchemaIdentifiants;
  /** Unité d'organisation (le site). */
  orgUnit: string;
  /** Ensemble de données ; vide = membre omis. */
  dataSet: string;
  /** Combinaison d'options d'attribut ; vide = membre omis. */
  attributeOptionCombo: string;
  /** Numérateur de chaque étape. */
  correspondances: Partial<Record<CleEtape, CorrespondanceEtape>>;
  /** Dénominateur des étapes qui en ont un. */
  denominateurs: Partial<Record<CleEtape, CorrespondanceEtape>>;
}

export const REGLAGES_DHIS2_VIDES: ReglagesDhis2 = { idScheme: 'UID', orgUnit: '', dataSet: '', attributeOptionCombo: '', correspondances: {}, denominateurs: {} };

/** Étapes dont le dénominateur peut être exporté. */
export const ETAPES_AVEC_DENOMINATEUR: readonly CleEtape[] = ORDRE_ETAPES.filter((c) => LIBELLES_DENOMINATEURS[c] !== undefined);

/** Clé de la table `parametres` qui garde ces réglages. */
export const PARAMETRE_DHIS2 = 'export_district_dhis2';

const texte = (v: unknown): string => (typeof v === 'string' ? v.trim() : '');
const objet = (v: unknown): Record<string, unknown> => (v && typeof v === 'object' ? (v as Record<string, unknown>) : {});

function lireCorrespondances(valeur: unknown, cles: readonly CleEtape[]): Partial<Record<CleEtape, CorrespondanceEtape>> {
  const brutes = objet(valeur);
  const sortie: Partial<Record<CleEtape, CorrespondanceEtape>> = {};
  for (const cle of cles) {
    const c = objet(brutes[cle]);
    const dataElement = texte(c.dataElement);
    const categoryOptionCombo = texte(c.categoryOptionCombo);
    if (dataElement || categoryOptionCombo) sortie[cle] = { dataElement, categoryOptionCombo };
  }
  return sortie;
}

/** Réglages lus du stockage, ramenés à leur forme (toute valeur inattendue devient vide). */
export function normaliserReglages(valeur: unknown): ReglagesDhis2 {
  const v = objet(valeur);
  return {
    idScheme: v.idScheme === 'CODE' ? 'CODE' : 'UID',
    orgUnit: texte(v.orgUnit),
    dataSet: texte(v.dataSet),
    attributeOptionCombo: texte(v.attributeOptionCombo),
    correspondances: lireCorrespondances(v.correspondances, ORDRE_ETAPES),
    denominateurs: lireCorrespondances(v.denominateurs, ETAPES_AVEC_DENOMINATEUR),
  };
}

/** Chaque chiffre relié, numérateurs puis dénominateurs, avec son nom pour les messages. */
function chiffresRelies(r: ReglagesDhis2): { cle: CleEtape; nom: string; denominateur: boolean; c: CorrespondanceEtape }[] {
  const sortie: { cle: CleEtape; nom: string; denominateur: boolean; c: CorrespondanceEtape }[] = [];
  for (const cle of ORDRE_ETAPES) {
    const c = r.correspondances[cle];
    if (c) sortie.push({ cle, nom: LIBELLES_ETAPES[cle], denominateur: false, c });
  }
  for (const cle of ETAPES_AVEC_DENOMINATEUR) {
    const c = r.denominateurs[cle];
    if (c) sortie.push({ cle, nom: `${LIBELLES_ETAPES[cle]} (dénominateur)`, denominateur: true, c });
  }
  return sortie;
}

/** Erreurs de saisie des réglages, en français : identifiants mal formés, un même élément pour deux chiffres. */
export function verifierReglages(r: ReglagesDhis2): string[] {
  const erreurs: string[] = [];
  const forme = r.idScheme === 'CODE' ? 'n\'est pas un code valide (1 à 50 caractères, sans guillemet).' : "n'est pas un identifiant valide (11 lettres ou chiffres, le premier est une lettre).";
  const controler = (valeur: string, nom: string, obligatoire: boolean) => {
    if (!valeur) {
      if (obligatoire) erreurs.push(`${nom} : identifiant obligatoire.`);
    } else if (!identifiantValide(valeur, r.idScheme)) {
      erreurs.push(`${nom} : « ${valeur} » ${forme}`);
    }
  };
  controler(r.orgUnit, 'Unité d’organisation', true);
  controler(r.dataSet, 'Ensemble de données', false);
  controler(r.attributeOptionCombo, 'Combinaison d’attributs', false);
  const vus = new Map<string, string>();
  for (const { nom, c } of chiffresRelies(r)) {
    controler(c.dataElement, `${nom} — élément de données`, !!c.categoryOptionCombo);
    controler(c.categoryOptionCombo, `${nom} — combinaison de catégories`, false);
    if (!c.dataElement) continue;
    // Deux chiffres sur une même case du district : le second écraserait le premier à l'import.
    const cle = `${c.dataElement}|${c.categoryOptionCombo}`;
    const premier = vus.get(cle);
    if (premier) {
      const combinaison = c.categoryOptionCombo ? ` avec la combinaison « ${c.categoryOptionCombo} »` : '';
      erreurs.push(`« ${c.dataElement} »${combinaison} est relié à deux chiffres (${premier} et ${nom}) : chaque chiffre doit avoir sa propre case.`);
    } else vus.set(cle, nom);
  }
  return erreurs;
}

export interface ValeurDhis2 {
  dataElement: string;
  categoryOptionCombo?: string;
  value: string;
  comment?: string;
}

export interface EnsembleValeurs {
  dataSet?: string;
  completeDate?: string;
  period: string;
  orgUnit: string;
  attributeOptionCombo?: string;
  idScheme?: 'CODE';
  dataValues: ValeurDhis2[];
}

export type ResultatExportDhis2 =
  | { ok: true; ensemble: EnsembleValeurs; json: string; csv: string; nonExportees: string[] }
  | { ok: false; message: string; nonExportees: string[] };

/** Ce que l'utilisateur a coché avant d'exporter. */
export interface ChoixExportDhis2 {
  /** Accepte d'exporter une période qui n'est pas terminée (chiffres provisoires). */
  periodeEnCours?: boolean;
  /** Marque l'ensemble complet (date de complétude du jour). */
  marquerComplet?: boolean;
}

/** Date AAAA-MM-JJ d'un jour local. */
export function dateIso(d: Date): string {
  const deux = (n: number) => String(n).padStart(2, '0');
  return `${d.getFullYear()}-${deux(d.getMonth() + 1)}-${deux(d.getDate())}`;
}

function csvCellule(v: string): string {
  return `"${v.replace(/"/g, '""')}"`;
}

/**
 * Ensemble de valeurs de la période, calculé ici sur les seules fiches opérationnelles (jamais d'exemple ni de
 * formation, quoi qu'affiche l'écran) : une valeur par chiffre correctement relié, les autres listés.
 */
export function exporterDhis2(tables: TablesModules, periode: Periode, reglages: ReglagesDhis2, maintenant: Date, choix: ChoixExportDhis2 = {}): ResultatExportDhis2 {
  const r = normaliserReglages(reglages);
  const nonExportees: string[] = [];
  const refus = (message: string): ResultatExportDhis2 => ({ ok: false, message, nonExportees });
  const bornes = bornesPeriode(periode);
  const cascade = calculerCascade(tables, periode, { inclureExemples: false });
  if (!bornes || !cascade) return refus('Export impossible : période impossible.');
  const aujourdhui = numeroJourLocal(maintenant);
  if (bornes.debut > aujourdhui) return refus(`Export impossible : la période ${libellePeriode(periode)} n'a pas commencé.`);
  if (bornes.fin >= aujourdhui) {
    if (choix.marquerComplet) return refus(`Export impossible : la période ${libellePeriode(periode)} n'est pas terminée, elle ne peut pas être marquée complète.`);
    if (!choix.periodeEnCours) {
      return refus(`Export refusé : la période ${libellePeriode(periode)} n'est pas terminée (dernier jour le ${texteJour(bornes.fin)}). Cochez « période en cours » pour envoyer des chiffres provisoires.`);
    }
  }
  if (!identifiantValide(r.orgUnit, r.idScheme)) return refus("Export impossible : l'unité d'organisation du site n'est pas réglée (Paramètres, export district).");
  const erreurs = verifierReglages(r);
  if (erreurs.length > 0) return refus(`Export impossible, réglages du district à corriger (Paramètres) : ${erreurs.join(' ')}`);

  const dataValues: ValeurDhis2[] = [];
  const ajouter = (c: CorrespondanceEtape, nombre: number) => {
    const valeur: ValeurDhis2 = { dataElement: c.dataElement, value: String(nombre) };
    if (c.categoryOptionCombo) valeur.categoryOptionCombo = c.categoryOptionCombo;
    dataValues.push(valeur);
  };
  for (const e of cascade.etapes) {
    const c = r.correspondances[e.cle];
    if (c?.dataElement) ajouter(c, e.numerateur.length);
    else nonExportees.push(e.libelle);
  }
  for (const e of cascade.etapes) {
    const c = r.denominateurs[e.cle];
    if (c?.dataElement && e.denominateur) ajouter(c, e.denominateur.length);
  }
  if (dataValues.length === 0) return refus("Export impossible : aucune étape de la cascade n'est reliée à un élément de données.");
  const ensemble: EnsembleValeurs = {
    ...(r.dataSet ? { dataSet: r.dataSet } : {}),
    ...(choix.marquerComplet ? { completeDate: dateIso(maintenant) } : {}),
    period: codePeriode(periode),
    orgUnit: r.orgUnit,
    ...(r.attributeOptionCombo ? { attributeOptionCombo: r.attributeOptionCombo } : {}),
    ...(r.idScheme === 'CODE' ? { idScheme: 'CODE' as const } : {}),
    dataValues,
  };
  const entete = ['dataelement', 'period', 'orgunit', 'catoptcombo', 'attroptcombo', 'value', 'storedby', 'lastupd', 'comment'];
  const lignes = [entete.map(csvCellule).join(',')];
  for (const v of dataValues) {
    lignes.push([v.dataElement, ensemble.period, ensemble.orgUnit, v.categoryOptionCombo ?? '', r.attributeOptionCombo, v.value, '', '', ''].map(csvCellule).join(','));
  }
  return { ok: true, ensemble, json: JSON.stringify(ensemble, null, 2), csv: `${lignes.join('\r\n')}\r\n`, nonExportees };
}
