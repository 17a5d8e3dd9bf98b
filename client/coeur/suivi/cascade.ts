import { module1, module2, module3, module4 } from '../catalogue/modules';
import type { DefinitionModule } from '../catalogue/types';
import { ajouterMois, numeroJour } from './jours';
import { construireBase, refFiche, type Fiche, type OptionsSuivi, type RefFiche, type TablesModules } from './liens';
import { options } from './options';
import type { Periode } from './periodes';
import { bornesPeriode } from './periodes';

// Cascade PTME d'une période : chaque chiffre garde la liste des fiches qui le fondent.
//
// Côté mère, la cascade suit les femmes inscrites dans la période (date d'inclusion) : ARV, charge virale et
// suppression sont cherchés dans leurs dispensations datées au plus tard le dernier jour de la période.
// Côté enfant, chaque étape compte les événements datés dans la période (accouchements, prélèvements) ; les
// dénominateurs sont les enfants qui atteignent l'âge de l'examen dans la période.

export type CleEtape =
  | 'inscrites'
  | 'sous_arv'
  | 'cv_resultat'
  | 'cv_supprimee'
  | 'accouchements'
  | 'prophylaxie'
  | 'pcr_6_semaines'
  | 'pcr_positifs'
  | 'arv_pediatrique'
  | 'serologie_finale'
  | 'sortis_negatifs';

export interface EtapeCascade {
  cle: CleEtape;
  libelle: string;
  numerateur: RefFiche[];
  /** `null` : l'étape est un simple compte, sans dénominateur. */
  denominateur: RefFiche[] | null;
  libelleDenominateur: string;
}

export interface Cascade {
  periode: Periode;
  etapes: EtapeCascade[];
}

export const LIBELLES_ETAPES: Readonly<Record<CleEtape, string>> = {
  inscrites: 'Femmes inscrites en cohorte PTME',
  sous_arv: 'Femmes inscrites sous ARV',
  cv_resultat: 'Femmes sous ARV avec un résultat de charge virale',
  cv_supprimee: 'Charge virale supprimée (< 1000 copies/mL)',
  accouchements: 'Accouchements de mères PTME',
  prophylaxie: 'Nouveau-nés ayant débuté la prophylaxie',
  pcr_6_semaines: 'Nourrissons testés par PCR à 6 semaines',
  pcr_positifs: 'Nourrissons PCR positifs',
  arv_pediatrique: 'Nourrissons positifs mis sous ARV pédiatrique',
  serologie_finale: 'Sérologies finales (18 mois) réalisées',
  sortis_negatifs: 'Enfants sortis de la cohorte négatifs',
};

export const ORDRE_ETAPES: readonly CleEtape[] = Object.keys(LIBELLES_ETAPES) as CleEtape[];

const CV = options(module2, 'charge_virale_resultat');
const CV_SUPPRIMEE = new Set([CV[0], CV[1]]);
const CV_ATTENTE = CV[3];
const PROPHYLAXIE_DEBUTEE = new Set(options(module3, 'statut').slice(0, 3));
const TYPES = options(module4, 'type_test_pcr');
const PCR1 = TYPES[0];
const TYPES_PCR = new Set([TYPES[0], TYPES[1], TYPES[3]]);
const SEROLOGIE = TYPES[2];
const STATUTS_ENFANT = options(module4, 'statut');
const POSITIF = STATUTS_ENFANT[3];
const SORTI_INDEMNE = STATUTS_ENFANT[2];

/** Une valeur par enfant : l'examen désigne sa naissance (N° accouchement) ou, à défaut, le dossier de sa mère. */
function cleEnfant(base: ReturnType<typeof construireBase>, examen: Fiche): string | null {
  const n = base.naissanceDe.get(examen);
  if (n) return `N:${String(n.id)}`;
  const m = base.mereDe.get(examen);
  return m ? `M:${m}` : null;
}

function dans(jour: number | null, b: { debut: number; fin: number }): boolean {
  return jour !== null && jour >= b.debut && jour <= b.fin;
}

export function calculerCascade(tables: TablesModules, periode: Periode, opts: OptionsSuivi = {}): Cascade | null {
  const b = bornesPeriode(periode);
  if (!b) return null;
  const base = construireBase(tables, opts);
  const ref = (m: DefinitionModule, f: Fiche) => refFiche(m, f);

  // Côté mère.
  const inscrites = base.meres.filter((m) => dans(numeroJour(m.date_inclusion), b));
  const dispensationsParMere = new Map<string, { fiche: Fiche; jour: number }[]>();
  for (const d of base.dispensations) {
    const code = base.mereDe.get(d);
    const jour = numeroJour(d.date_dispensation);
    if (!code || jour === null || jour > b.fin) continue;
    const liste = dispensationsParMere.get(code) ?? [];
    liste.push({ fiche: d, jour });
    dispensationsParMere.set(code, liste);
  }
  const code = (m: Fiche) => String(m.code_patiente ?? '').trim().toUpperCase();
  const sousArv = inscrites.filter((m) => (dispensationsParMere.get(code(m))?.length ?? 0) > 0);
  const derniereCv = new Map<Fiche, Fiche>();
  for (const m of sousArv) {
    let derniere: { fiche: Fiche; jour: number } | undefined;
    for (const d of dispensationsParMere.get(code(m)) ?? []) {
      if (d.fiche.charge_virale_resultat === CV_ATTENTE || !CV.includes(String(d.fiche.charge_virale_resultat))) continue;
      if (!derniere || d.jour > derniere.jour) derniere = d;
    }
    if (derniere) derniereCv.set(m, derniere.fiche);
  }
  const avecCv = sousArv.filter((m) => derniereCv.has(m));
  const supprimees = avecCv.filter((m) => CV_SUPPRIMEE.has(String(derniereCv.get(m)?.charge_virale_resultat)));

  // Côté enfant.
  const accouchements = base.naissances.filter((n) => dans(numeroJour(n.date_accouchement), b));
  const prophylaxie = accouchements.filter((n) => PROPHYLAXIE_DEBUTEE.has(String(n.statut)));
  const atteignent = (mois: number | null, joursAge: number) =>
    base.naissances.filter((n) => {
      const j = numeroJour(n.date_accouchement);
      return j !== null && dans(mois === null ? j + joursAge : ajouterMois(j, mois), b);
    });
  const unParEnfant = (examens: Fiche[]) => {
    const vus = new Set<string>();
    return examens.filter((e) => {
      const cle = cleEnfant(base, e) ?? `E:${String(e.id)}`;
      if (vus.has(cle)) return false;
      vus.add(cle);
      return true;
    });
  };
  const examensPeriode = base.examens.filter((e) => dans(numeroJour(e.date_prelevement), b));
  const pcr6 = unParEnfant(examensPeriode.filter((e) => e.type_test_pcr === PCR1));
  const testes = unParEnfant(examensPeriode.filter((e) => TYPES_PCR.has(String(e.type_test_pcr))));
  const positifs = unParEnfant(examensPeriode.filter((e) => TYPES_PCR.has(String(e.type_test_pcr)) && e.statut === POSITIF));
  // Le catalogue enregistre la positivité et la mise sous ARV pédiatrique dans une seule option de statut.
  const sousArvPed = positifs.filter((e) => e.statut === POSITIF);
  const serologies = unParEnfant(examensPeriode.filter((e) => e.type_test_pcr === SEROLOGIE));
  const negatifs = serologies.filter((e) => e.statut === SORTI_INDEMNE);

  const m1 = (l: Fiche[]) => l.map((f) => ref(module1, f));
  const m3 = (l: Fiche[]) => l.map((f) => ref(module3, f));
  const m4 = (l: Fiche[]) => l.map((f) => ref(module4, f));
  const etape = (cle: CleEtape, numerateur: RefFiche[], denominateur: RefFiche[] | null, libelleDenominateur = ''): EtapeCascade => ({
    cle,
    libelle: LIBELLES_ETAPES[cle],
    numerateur,
    denominateur,
    libelleDenominateur,
  });
  return {
    periode,
    etapes: [
      etape('inscrites', m1(inscrites), null),
      etape('sous_arv', m1(sousArv), m1(inscrites), 'femmes inscrites'),
      etape('cv_resultat', m1(avecCv), m1(sousArv), 'femmes sous ARV'),
      etape('cv_supprimee', m1(supprimees), m1(avecCv), 'femmes avec un résultat'),
      etape('accouchements', m3(accouchements), null),
      etape('prophylaxie', m3(prophylaxie), m3(accouchements), 'accouchements'),
      etape('pcr_6_semaines', m4(pcr6), m3(atteignent(null, 42)), 'nourrissons atteignant 6 semaines'),
      etape('pcr_positifs', m4(positifs), m4(testes), 'nourrissons testés par PCR'),
      etape('arv_pediatrique', m4(sousArvPed), m4(positifs), 'nourrissons positifs'),
      etape('serologie_finale', m4(serologies), m3(atteignent(18, 0)), 'enfants atteignant 18 mois'),
      etape('sortis_negatifs', m4(negatifs), m4(serologies), 'sérologies finales'),
    ],
  };
}

/** Pourcentage arrondi à l'unité ; `null` sans dénominateur ou avec un dénominateur nul. */
export function pourcentage(e: EtapeCascade): number | null {
  if (!e.denominateur || e.denominateur.length === 0) return null;
  return Math.round((100 * e.numerateur.length) / e.denominateur.length);
}
