import { ORDRE_ETAPES, LIBELLES_ETAPES, type Cascade, type CleEtape } from './cascade';
import type { EnsembleValeurs } from './dhis2';
import { numeroJourIso, texteJour } from './jours';
import { codePeriode, type Periode } from './periodes';

// Envois au district : chaque fichier produit est gardé (période, chiffres, fichier) et journalisé. Un résultat saisi
// en retard change les chiffres d'une période déjà envoyée : l'écran le dit (« modifié depuis l'envoi du … »)
// figure par figure, pour que le district reçoive la correction.

/** Clé de la table `parametres` qui garde les envois. */
export const PARAMETRE_ENVOIS = 'export_district_envois';
/** Les envois les plus anciens sont oubliés au-delà (un par période suffit à comparer). */
export const ENVOIS_MAX = 500;

export interface ChiffreEnvoye {
  n: number;
  d: number | null;
}

export interface EnvoiDistrict {
  /** Code de la période (« 202611 », « 2026Q4 »). */
  periode: string;
  /** Instant ISO de l'envoi. */
  le: string;
  fichier: string;
  /** Chiffres de la cascade au moment de l'envoi, numérateur et dénominateur. */
  chiffres: Partial<Record<CleEtape, ChiffreEnvoye>>;
  /** Valeurs écrites dans le fichier (élément de données → valeur). */
  valeurs: { dataElement: string; categoryOptionCombo?: string; value: string }[];
}

export interface ChangementDepuisEnvoi {
  cle: CleEtape;
  libelle: string;
  avant: ChiffreEnvoye;
  apres: ChiffreEnvoye;
}

export function chiffresCascade(c: Cascade): Partial<Record<CleEtape, ChiffreEnvoye>> {
  return Object.fromEntries(c.etapes.map((e) => [e.cle, { n: e.numerateur.length, d: e.denominateur ? e.denominateur.length : null }]));
}

export function nouvelEnvoi(c: Cascade, ensemble: EnsembleValeurs, fichier: string, maintenant: Date): EnvoiDistrict {
  return {
    periode: codePeriode(c.periode),
    le: maintenant.toISOString(),
    fichier,
    chiffres: chiffresCascade(c),
    valeurs: ensemble.dataValues.map((v) => ({ dataElement: v.dataElement, ...(v.categoryOptionCombo ? { categoryOptionCombo: v.categoryOptionCombo } : {}), value: v.value })),
  };
}

/** Texte du journal : période, fichier et chaque valeur envoyée. */
export function detailJournalEnvoi(e: EnvoiDistrict): string {
  const valeurs = e.valeurs.map((v) => `${v.dataElement}${v.categoryOptionCombo ? `/${v.categoryOptionCombo}` : ''}=${v.value}`).join(', ');
  return `Envoi district : période ${e.periode}, fichier ${e.fichier}, ${e.valeurs.length} valeur(s) : ${valeurs}`;
}

const entier = (v: unknown): number | null => (typeof v === 'number' && Number.isInteger(v) && v >= 0 ? v : null);

/** Envois lus du stockage ; une entrée abîmée est ignorée au lieu de faire planter l'écran. */
export function normaliserEnvois(valeur: unknown): EnvoiDistrict[] {
  if (!Array.isArray(valeur)) return [];
  const sortie: EnvoiDistrict[] = [];
  for (const brut of valeur) {
    if (!brut || typeof brut !== 'object') continue;
    const e = brut as Record<string, unknown>;
    if (typeof e.periode !== 'string' || typeof e.le !== 'string' || numeroJourIso(e.le) === null) continue;
    const chiffres: Partial<Record<CleEtape, ChiffreEnvoye>> = {};
    const lus = e.chiffres && typeof e.chiffres === 'object' ? (e.chiffres as Record<string, unknown>) : {};
    for (const cle of ORDRE_ETAPES) {
      const c = lus[cle] as Record<string, unknown> | undefined;
      const n = entier(c?.n);
      if (n !== null) chiffres[cle] = { n, d: entier(c?.d) };
    }
    const valeurs = Array.isArray(e.valeurs)
      ? e.valeurs.filter((v): v is EnvoiDistrict['valeurs'][number] => !!v && typeof v === 'object' && typeof (v as { dataElement?: unknown }).dataElement === 'string' && typeof (v as { value?: unknown }).value === 'string')
      : [];
    sortie.push({ periode: e.periode, le: e.le, fichier: typeof e.fichier === 'string' ? e.fichier : '', chiffres, valeurs });
  }
  return sortie;
}

/** La liste gardée après un nouvel envoi (les plus anciens oubliés au-delà du maximum). */
export function ajouterEnvoi(envois: readonly EnvoiDistrict[], e: EnvoiDistrict): EnvoiDistrict[] {
  return [...envois, e].slice(-ENVOIS_MAX);
}

/** Dernier envoi d'une période. */
export function dernierEnvoi(envois: readonly EnvoiDistrict[], periode: Periode | string): EnvoiDistrict | undefined {
  const code = typeof periode === 'string' ? periode : codePeriode(periode);
  let dernier: EnvoiDistrict | undefined;
  for (const e of envois) if (e.periode === code && (!dernier || e.le >= dernier.le)) dernier = e;
  return dernier;
}

/** Chiffres de la cascade d'aujourd'hui qui diffèrent de ceux du dernier envoi de sa période. */
export function changementsDepuisEnvoi(envoi: EnvoiDistrict, c: Cascade): ChangementDepuisEnvoi[] {
  const sortie: ChangementDepuisEnvoi[] = [];
  const apres = chiffresCascade(c);
  for (const cle of ORDRE_ETAPES) {
    const a = envoi.chiffres[cle];
    const b = apres[cle];
    if (!b) continue;
    // Un chiffre ajouté depuis (étape nouvelle) compte comme changé s'il n'est pas nul.
    const avant = a ?? { n: 0, d: b.d === null ? null : 0 };
    if (avant.n !== b.n || avant.d !== b.d) sortie.push({ cle, libelle: LIBELLES_ETAPES[cle], avant, apres: b });
  }
  return sortie;
}

/** « modifié depuis l'envoi du JJ/MM/AAAA » (jour local de l'envoi). */
export function texteModifieDepuis(envoi: EnvoiDistrict): string {
  const d = new Date(envoi.le);
  const jour = Number.isNaN(d.getTime()) ? envoi.le : texteJour(Math.round(Date.UTC(d.getFullYear(), d.getMonth(), d.getDate()) / 86_400_000));
  return `modifié depuis l'envoi du ${jour}`;
}

/** « 3 chiffres modifiés depuis l'envoi du JJ/MM/AAAA ». */
export function texteChiffresModifies(envoi: EnvoiDistrict, nombre: number): string {
  const jour = texteModifieDepuis(envoi).slice("modifié depuis l'envoi du ".length);
  return nombre > 1 ? `${nombre} chiffres modifiés depuis l'envoi du ${jour}` : `${nombre} chiffre modifié depuis l'envoi du ${jour}`;
}

function texteChiffre(c: ChiffreEnvoye): string {
  return c.d === null ? String(c.n) : `${c.n} sur ${c.d}`;
}

/** Une ligne par chiffre changé : « Femmes inscrites sous ARV : 2 sur 3 → 3 sur 3 ». */
export function texteChangement(ch: ChangementDepuisEnvoi): string {
  return `${ch.libelle} : ${texteChiffre(ch.avant)} → ${texteChiffre(ch.apres)}`;
}
