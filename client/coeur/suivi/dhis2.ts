import { LIBELLES_ETAPES, ORDRE_ETAPES, type Cascade, type CleEtape } from './cascade';
import { codePeriode } from './periodes';

// Export agrégé pour le système d'information sanitaire du district (ensemble de valeurs « dataValueSets »,
// en JSON et sous sa forme CSV). Un chiffre sans identifiant valide n'est jamais envoyé : il est listé.

/** Identifiant du système du district : 11 caractères, lettres et chiffres ASCII, commençant par une lettre. */
export const FORME_IDENTIFIANT = /^[A-Za-z][A-Za-z0-9]{10}$/;

export function identifiantValide(texte: string): boolean {
  return FORME_IDENTIFIANT.test(texte);
}

export interface CorrespondanceEtape {
  /** Élément de données. */
  dataElement: string;
  /** Combinaison d'options de catégorie ; vide = celle par défaut du district (membre omis). */
  categoryOptionCombo: string;
}

export interface ReglagesDhis2 {
  /** Unité d'organisation (le site). */
  orgUnit: string;
  /** Ensemble de données ; vide = membre omis. */
  dataSet: string;
  correspondances: Partial<Record<CleEtape, CorrespondanceEtape>>;
}

export const REGLAGES_DHIS2_VIDES: ReglagesDhis2 = { orgUnit: '', dataSet: '', correspondances: {} };

/** Clé de la table `parametres` qui garde ces réglages. */
export const PARAMETRE_DHIS2 = 'export_district_dhis2';

const texte = (v: unknown): string => (typeof v === 'string' ? v.trim() : '');

/** Réglages lus du stockage, ramenés à leur forme (toute valeur inattendue devient vide). */
export function normaliserReglages(valeur: unknown): ReglagesDhis2 {
  const v = (valeur && typeof valeur === 'object' ? valeur : {}) as Record<string, unknown>;
  const brutes = (v.correspondances && typeof v.correspondances === 'object' ? v.correspondances : {}) as Record<string, unknown>;
  const correspondances: ReglagesDhis2['correspondances'] = {};
  for (const cle of ORDRE_ETAPES) {
    const c = (brutes[cle] && typeof brutes[cle] === 'object' ? brutes[cle] : {}) as Record<string, unknown>;
    const dataElement = texte(c.dataElement);
    const categoryOptionCombo = texte(c.categoryOptionCombo);
    if (dataElement || categoryOptionCombo) correspondances[cle] = { dataElement, categoryOptionCombo };
  }
  return { orgUnit: texte(v.orgUnit), dataSet: texte(v.dataSet), correspondances };
}

/** Erreurs de saisie des réglages, en français, une par identifiant mal formé. */
export function verifierReglages(r: ReglagesDhis2): string[] {
  const erreurs: string[] = [];
  const controler = (valeur: string, nom: string, obligatoire: boolean) => {
    if (!valeur) {
      if (obligatoire) erreurs.push(`${nom} : identifiant obligatoire.`);
    } else if (!identifiantValide(valeur)) {
      erreurs.push(`${nom} : « ${valeur} » n'est pas un identifiant valide (11 lettres ou chiffres, le premier est une lettre).`);
    }
  };
  controler(r.orgUnit, 'Unité d’organisation', true);
  controler(r.dataSet, 'Ensemble de données', false);
  for (const cle of ORDRE_ETAPES) {
    const c = r.correspondances[cle];
    if (!c) continue;
    controler(c.dataElement, `${LIBELLES_ETAPES[cle]} — élément de données`, !!c.categoryOptionCombo);
    controler(c.categoryOptionCombo, `${LIBELLES_ETAPES[cle]} — combinaison de catégories`, false);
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
  completeDate: string;
  period: string;
  orgUnit: string;
  dataValues: ValeurDhis2[];
}

export type ResultatExportDhis2 =
  | { ok: true; ensemble: EnsembleValeurs; json: string; csv: string; nonExportees: string[] }
  | { ok: false; message: string; nonExportees: string[] };

/** Date AAAA-MM-JJ d'un jour local. */
export function dateIso(d: Date): string {
  const deux = (n: number) => String(n).padStart(2, '0');
  return `${d.getFullYear()}-${deux(d.getMonth() + 1)}-${deux(d.getDate())}`;
}

function csvCellule(v: string): string {
  return `"${v.replace(/"/g, '""')}"`;
}

/** Ensemble de valeurs de la période : une valeur par étape correctement reliée, les autres listées. */
export function exporterDhis2(cascade: Cascade, reglages: ReglagesDhis2, aujourdhui: Date): ResultatExportDhis2 {
  const r = normaliserReglages(reglages);
  const nonExportees: string[] = [];
  if (!identifiantValide(r.orgUnit)) {
    return { ok: false, message: "Export impossible : l'unité d'organisation du site n'est pas réglée (Paramètres, export district).", nonExportees };
  }
  const dataValues: ValeurDhis2[] = [];
  for (const e of cascade.etapes) {
    const c = r.correspondances[e.cle];
    if (!c || !identifiantValide(c.dataElement) || (c.categoryOptionCombo !== '' && !identifiantValide(c.categoryOptionCombo))) {
      nonExportees.push(e.libelle);
      continue;
    }
    const valeur: ValeurDhis2 = { dataElement: c.dataElement, value: String(e.numerateur.length) };
    if (c.categoryOptionCombo) valeur.categoryOptionCombo = c.categoryOptionCombo;
    dataValues.push(valeur);
  }
  if (dataValues.length === 0) {
    return { ok: false, message: "Export impossible : aucune étape de la cascade n'est reliée à un élément de données.", nonExportees };
  }
  const ensemble: EnsembleValeurs = {
    ...(identifiantValide(r.dataSet) ? { dataSet: r.dataSet } : {}),
    completeDate: dateIso(aujourdhui),
    period: codePeriode(cascade.periode),
    orgUnit: r.orgUnit,
    dataValues,
  };
  const entete = ['dataelement', 'period', 'orgunit', 'catoptcombo', 'attroptcombo', 'value', 'storedby', 'lastupd', 'comment'];
  const lignes = [entete.map(csvCellule).join(',')];
  for (const v of dataValues) {
    lignes.push([v.dataElement, ensemble.period, ensemble.orgUnit, v.categoryOptionCombo ?? '', '', v.value, '', '', ''].map(csvCellule).join(','));
  }
  return { ok: true, ensemble, json: JSON.stringify(ensemble, null, 2), csv: `${lignes.join('\r\n')}\r\n`, nonExportees };
}
