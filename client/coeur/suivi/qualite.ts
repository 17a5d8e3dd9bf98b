import { catalogue, module1 } from '../catalogue/modules';
import type { DefinitionModule } from '../catalogue/types';
import { numeroJour, texteJour } from './jours';
import { codeNormalise, construireBase, refFiche, type BaseSuivi, type ExamenSansNaissance, type Fiche, type OptionsSuivi, type RefFiche, type TablesModules } from './liens';
import { mereAccouchee, mereCloturee } from './options';

// Qualité des données du suivi : ce que la liste et la cascade ne peuvent pas compter est montré ici, fiche par fiche.

export type TypeAnomalie =
  | 'date_illisible'
  | 'date_future'
  | 'lien_non_reconnu'
  | 'examen_sans_naissance'
  | 'prelevement_avant_naissance'
  | 'code_en_double'
  | 'grossesses_ouvertes';

export const LIBELLES_ANOMALIES: Readonly<Record<TypeAnomalie, string>> = {
  date_illisible: 'Date vide ou impossible',
  date_future: 'Date dans le futur',
  lien_non_reconnu: 'Lien non reconnu',
  examen_sans_naissance: 'Examen rattaché à aucun enfant (ambigu ou introuvable)',
  prelevement_avant_naissance: 'Prélèvement daté avant la naissance',
  code_en_double: 'N° en double',
  grossesses_ouvertes: 'Deux grossesses ouvertes',
};

export const ORDRE_ANOMALIES: readonly TypeAnomalie[] = Object.keys(LIBELLES_ANOMALIES) as TypeAnomalie[];

export interface Anomalie {
  type: TypeAnomalie;
  fiche: RefFiche;
  /** Ce qui ne va pas, en français. */
  detail: string;
}

/** Dates dont le suivi a besoin : vides, elles sont signalées ; les autres ne le sont que si elles sont impossibles. */
const DATES_UTILES = new Set(['date_inclusion', 'terme_prevu', 'date_dispensation', 'prochain_rdv_arv', 'date_accouchement', 'date_prelevement', 'date_visite', 'prochaine_visite']);

/** Dates prévues (elles peuvent être dans le futur) ; les autres dates racontent ce qui a eu lieu. */
const DATES_PREVUES = new Set(['terme_prevu', 'prochain_rdv_arv', 'prochaine_visite']);

const CAUSES_SANS_NAISSANCE: Readonly<Record<Exclude<ExamenSansNaissance['cause'], 'code_inconnu'>, string>> = {
  aucune_naissance: 'la mère n’a aucune naissance datée avant le prélèvement',
  jumeaux: 'plusieurs naissances le même jour (jumeaux) : indiquer le N° accouchement',
  date_illisible: 'la date de prélèvement est illisible',
  age_incompatible: 'aucun enfant de la mère n’a l’âge de cette étape au prélèvement : indiquer le N° accouchement ou la date de naissance de l’enfant',
  date_naissance_inconnue: 'aucune naissance de la mère à la date de naissance notée sur l’examen',
};

const FICHES_PAR_MODULE: Readonly<Record<DefinitionModule['id'], keyof BaseSuivi>> = {
  module1: 'meres',
  module2: 'dispensations',
  module3: 'naissances',
  module4: 'examens',
  module5: 'visites',
};

function controlerDates(m: DefinitionModule, fiches: readonly Fiche[], aujourdhui: number, sortie: Anomalie[]) {
  const champs = m.champs.filter((c) => c.type === 'date');
  for (const f of fiches) {
    for (const c of champs) {
      const brut = String(f[c.cle] ?? '').trim();
      // Une date laissée vide hors du suivi (rendu d'un résultat encore attendu) n'est pas une anomalie.
      if (brut === '' && !DATES_UTILES.has(c.cle)) continue;
      const jour = numeroJour(brut);
      if (jour === null) sortie.push({ type: 'date_illisible', fiche: refFiche(m, f), detail: brut ? `${c.libelle} : « ${brut} »` : `${c.libelle} : vide` });
      else if (jour > aujourdhui && !DATES_PREVUES.has(c.cle)) sortie.push({ type: 'date_future', fiche: refFiche(m, f), detail: `${c.libelle} : ${texteJour(jour)}` });
    }
  }
}

function controlerCodes(m: DefinitionModule, fiches: readonly Fiche[], sortie: Anomalie[]) {
  const cle = m.champs[0].cle;
  const parCode = new Map<string, Fiche[]>();
  for (const f of fiches) {
    const code = codeNormalise(f[cle]);
    if (!code) continue;
    const liste = parCode.get(code) ?? [];
    liste.push(f);
    parCode.set(code, liste);
  }
  for (const [code, liste] of parCode) {
    if (liste.length < 2) continue;
    for (const f of liste) sortie.push({ type: 'code_en_double', fiche: refFiche(m, f), detail: `${m.champs[0].libelle} ${code} porté par ${liste.length} fiches` });
  }
}

/** Deux dossiers du même N° cohorte encore ouverts (ni accouchée, ni clos) : deux grossesses en cours. */
function controlerGrossesses(meres: readonly Fiche[], sortie: Anomalie[]) {
  const ouvertes = new Map<string, Fiche[]>();
  for (const m of meres) {
    const code = codeNormalise(m.code_patiente);
    if (!code || mereAccouchee(m.statut) || mereCloturee(m.statut)) continue;
    const liste = ouvertes.get(code) ?? [];
    liste.push(m);
    ouvertes.set(code, liste);
  }
  for (const [code, liste] of ouvertes) {
    if (liste.length < 2) continue;
    liste.sort((a, b) => (String(a.id) < String(b.id) ? -1 : String(a.id) > String(b.id) ? 1 : 0));
    const termes = liste.map((m) => String(m.terme_prevu ?? '').trim() || '—').join(', ');
    for (const m of liste) sortie.push({ type: 'grossesses_ouvertes', fiche: refFiche(module1, m), detail: `${code} : ${liste.length} dossiers ouverts (termes ${termes})` });
  }
}

/** Anomalies de toutes les fiches opérationnelles, par type puis dans l'ordre des modules. */
export function controlerQualite(tables: TablesModules, aujourdhui: number, opts: OptionsSuivi = {}): Anomalie[] {
  const base = construireBase(tables, opts);
  const sortie: Anomalie[] = [];
  for (const m of catalogue) controlerDates(m, base[FICHES_PAR_MODULE[m.id]] as Fiche[], aujourdhui, sortie);
  for (const n of base.nonReconnus) sortie.push({ type: 'lien_non_reconnu', fiche: n, detail: `« ${n.texte} » ne correspond à aucun dossier` });
  for (const e of base.examensSansNaissance) {
    // Un code inconnu figure déjà parmi les liens non reconnus.
    if (e.cause === 'code_inconnu') continue;
    sortie.push({ type: 'examen_sans_naissance', fiche: e, detail: `« ${e.texte} » : ${CAUSES_SANS_NAISSANCE[e.cause]}` });
  }
  for (const e of base.examensAvantNaissance) {
    sortie.push({ type: 'prelevement_avant_naissance', fiche: e, detail: `Prélevé le ${texteJour(e.prelevement)}, enfant né le ${texteJour(e.naissance)} : l'examen ne compte pas` });
  }
  // Plusieurs dossiers d'une même mère sont ses grossesses successives : seuls les autres N° en double sont signalés.
  for (const m of catalogue) if (m.id !== module1.id) controlerCodes(m, base[FICHES_PAR_MODULE[m.id]] as Fiche[], sortie);
  controlerGrossesses(base.meres, sortie);
  // Par type, puis module et fiche : l'ordre ne dépend jamais de l'ordre de stockage.
  const rang = (a: Anomalie) => ORDRE_ANOMALIES.indexOf(a.type);
  const cle = (a: Anomalie) => `${a.fiche.moduleId}|${a.fiche.id}`;
  return sortie.sort((a, b) => rang(a) - rang(b) || (cle(a) < cle(b) ? -1 : cle(a) > cle(b) ? 1 : 0));
}

export function compterAnomalies(anomalies: readonly Anomalie[]): Record<TypeAnomalie, number> {
  const n = Object.fromEntries(ORDRE_ANOMALIES.map((t) => [t, 0])) as Record<TypeAnomalie, number>;
  for (const a of anomalies) n[a.type]++;
  return n;
}
