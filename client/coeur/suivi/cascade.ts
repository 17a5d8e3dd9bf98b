import { module1, module3 } from '../catalogue/modules';
import { etatEnfant, type EtatEnfant, type ExamenDate } from './enfant';
import type { Episode } from './episodes';
import { ajouterMois, numeroJour } from './jours';
import { codeNormalise, construireBase, refFiche, type BaseSuivi, type Fiche, type OptionsSuivi, type RefFiche, type TablesModules } from './liens';
import { arvEnfantDebute, cvReelle, cvSupprimee, estPcrNaissance, estSerologie, mereTransferee, prophylaxieDebutee, resultatEnfantReel, sortiIndemne, testVirologique } from './options';
import type { Periode } from './periodes';
import { bornesPeriode } from './periodes';

// Cascade PTME d'une période : chaque chiffre garde la liste des fiches qui le fondent, et chaque numérateur est
// pris dans son dénominateur (aucun pourcentage ne peut dépasser 100 %).
//
// Côté mère, une femme compte une fois par période : sa grossesse (épisode) dont l'inclusion tombe dans la période,
// représentée par le premier dossier de l'épisode. ARV, charge virale et suppression sont cherchés dans ses
// dispensations de l'épisode (à partir de 3 mois avant l'inclusion) datées au plus tard le dernier jour de la
// période ; seul un résultat de charge virale rendu compte.
// Côté enfant, tout se compte par enfant (une naissance ; des jumeaux sont deux enfants) :
// - prophylaxie et dépistage précoce : parmi les enfants nés dans la période (sans les enfants décédés ou transférés
//   qui n'y sont pas arrivés), ceux qui ont débuté la prophylaxie, ceux dont une PCR (hors PCR à la naissance) a été prélevée dans
//   les deux mois qui suivent la naissance ;
// - positivité : parmi les enfants dont un test diagnostique prélevé dans la période a un résultat rendu, ceux
//   dont le premier résultat positif (le diagnostic, compté une fois) est de la période ; parmi eux, ceux dont la
//   mise sous ARV est enregistrée ;
// - test final : parmi les enfants qui atteignent 18 mois dans la période, sans les décédés, les transférés (comptés
//   à part) ni les enfants déjà diagnostiqués positifs, ceux dont le test final est enregistré ; parmi eux, ceux dont
//   le test négatif clôt le suivi.
// Fiches sans date lisible ou sans lien : hors des chiffres, montrées par le contrôle de qualité des données.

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
  | 'sortis_negatifs'
  | 'enfants_decedes'
  | 'enfants_transferes';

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
  accouchements: 'Enfants nés de mères PTME',
  prophylaxie: 'Nouveau-nés ayant débuté la prophylaxie',
  pcr_6_semaines: 'Nourrissons testés par PCR avant 2 mois',
  pcr_positifs: 'Enfants diagnostiqués positifs (premier résultat positif)',
  arv_pediatrique: 'Nourrissons positifs mis sous ARV pédiatrique',
  serologie_finale: 'Tests finaux (18 mois) réalisés',
  sortis_negatifs: 'Enfants sortis de la cohorte négatifs',
  enfants_decedes: 'Enfants atteignant 18 mois décédés',
  enfants_transferes: 'Enfants atteignant 18 mois transférés',
};

export const ORDRE_ETAPES: readonly CleEtape[] = Object.keys(LIBELLES_ETAPES) as CleEtape[];

/** Libellé du dénominateur de chaque étape qui en a un. */
export const LIBELLES_DENOMINATEURS: Readonly<Partial<Record<CleEtape, string>>> = {
  sous_arv: 'femmes inscrites',
  cv_resultat: 'femmes sous ARV',
  cv_supprimee: 'femmes avec un résultat',
  prophylaxie: 'enfants nés',
  pcr_6_semaines: 'nourrissons nés dans la période',
  pcr_positifs: 'enfants avec un résultat de test',
  arv_pediatrique: 'enfants diagnostiqués positifs',
  serologie_finale: 'enfants atteignant 18 mois encore suivis',
  sortis_negatifs: 'tests finaux réalisés',
};

function dans(jour: number | null, b: { debut: number; fin: number }): boolean {
  return jour !== null && jour >= b.debut && jour <= b.fin;
}

/** Ordre stable des fiches d'un chiffre : par code puis par identifiant. */
function trier(refs: RefFiche[]): RefFiche[] {
  return refs.sort((a, b) => (a.code !== b.code ? (a.code < b.code ? -1 : 1) : a.id < b.id ? -1 : a.id > b.id ? 1 : 0));
}

/** Les femmes de la période : une par mère, sa grossesse incluse dans la période. */
function femmesInscrites(base: BaseSuivi, b: { debut: number; fin: number }): { fiche: Fiche; code: string; episode: Episode | undefined }[] {
  const sortie: { fiche: Fiche; code: string; episode: Episode | undefined }[] = [];
  for (const [code, episodes] of base.episodes) {
    let retenu: Episode | undefined;
    for (const e of episodes) if (dans(e.inclusion, b)) retenu = e;
    if (retenu) sortie.push({ fiche: retenu.premiere, code, episode: retenu });
  }
  // Un dossier sans N° cohorte ne se regroupe avec aucun autre : il compte seul.
  for (const m of gardees(base).meresSansCode) if (dans(numeroJour(m.date_inclusion), b)) sortie.push({ fiche: m, code: '', episode: undefined });
  return sortie;
}

export function calculerCascade(tables: TablesModules, periode: Periode, opts: OptionsSuivi = {}): Cascade | null {
  const b = bornesPeriode(periode);
  if (!b) return null;
  const base = construireBase(tables, opts);

  // Côté mère : dispensations de l'épisode, jusqu'au dernier jour de la période.
  const dispensationsParMere = dispensationsParCode(base);
  const inscrites = femmesInscrites(base, b);
  const sousArv: typeof inscrites = [];
  const avecCv: typeof inscrites = [];
  const supprimees: typeof inscrites = [];
  for (const f of inscrites) {
    const ep = f.episode;
    if (!ep || ep.inclusion === null) continue;
    const debut = ajouterMois(ep.inclusion, -3);
    const fin = Math.min(b.fin, ep.fin);
    const liste = (dispensationsParMere.get(f.code) ?? []).filter((d) => d.jour >= debut && d.jour <= fin);
    if (liste.length === 0) continue;
    sousArv.push(f);
    let derniere: { fiche: Fiche; jour: number } | undefined;
    for (const d of liste) if (cvReelle(d.fiche.charge_virale_resultat) && (!derniere || d.jour >= derniere.jour)) derniere = d;
    if (!derniere) continue;
    avecCv.push(f);
    if (cvSupprimee(derniere.fiche.charge_virale_resultat)) supprimees.push(f);
  }

  // Côté enfant : chaque liste est une liste de naissances (un enfant, une fois).
  const etats = gardees(base).etats;
  // Enfant parti : décédé, transféré, ou parti avec sa mère transférée.
  const sortieDe = (e: EtatEnfant): 'deces' | 'transfert' | null => {
    if (e.sortie) return e.sortie;
    const ep = base.episodeDe.get(e.naissance);
    return ep && ep.cloture && mereTransferee(ep.derniere.statut) ? 'transfert' : null;
  };
  // Un enfant décédé ou transféré quitte un dénominateur, sauf s'il a déjà ce que le numérateur compte.
  const denominateur = (tous: EtatEnfant[], numerateur: Set<EtatEnfant>) => tous.filter((e) => numerateur.has(e) || sortieDe(e) === null);

  const nes = etats.filter((e) => dans(e.jour, b));
  const prophylaxie = new Set(nes.filter((e) => prophylaxieDebutee(e.naissance)));
  const testesAvant2Mois = new Set(
    nes.filter((e) => {
      const limite = ajouterMois(e.jour, 2);
      // La PCR à la naissance ne remplace pas celle de 6 semaines : elle ne compte pas ici.
      return e.examens.some((x) => testVirologique(x.fiche.type_test_pcr) && !estPcrNaissance(x.fiche.type_test_pcr) && x.jour <= limite);
    }),
  );
  // Test diagnostique : virologique à tout âge, sérologie à partir de 18 mois.
  const diagnostique = (e: EtatEnfant, x: ExamenDate) => testVirologique(x.fiche.type_test_pcr) || (estSerologie(x.fiche.type_test_pcr) && x.jour >= ajouterMois(e.jour, 18));
  const positifs = new Set(etats.filter((e) => e.premierPositif !== undefined && dans(e.premierPositif.jour, b)));
  const avecResultat = etats.filter((e) => positifs.has(e) || e.examens.some((x) => dans(x.jour, b) && resultatEnfantReel(x.fiche.statut) && diagnostique(e, x)));
  const sousArvPed = [...positifs].filter((e) => e.examens.some((x) => arvEnfantDebute(x.fiche.statut)));

  const dixHuitMois = etats.filter((e) => dans(ajouterMois(e.jour, 18), b));
  const finalFait = (e: EtatEnfant) => e.examens.some((x) => (estSerologie(x.fiche.type_test_pcr) && resultatEnfantReel(x.fiche.statut)) || sortiIndemne(x.fiche.statut));
  const testFinal = new Set(dixHuitMois.filter(finalFait));
  // Déjà diagnostiqué positif avant 18 mois : il n'attend pas de test final.
  const attendus = denominateur(dixHuitMois, testFinal).filter((e) => testFinal.has(e) || e.premierPositif === undefined);
  const negatifs = [...testFinal].filter((e) => e.testFinalValide !== undefined);
  const decedes = dixHuitMois.filter((e) => sortieDe(e) === 'deces' && !testFinal.has(e));
  const transferes = dixHuitMois.filter((e) => sortieDe(e) === 'transfert' && !testFinal.has(e));

  const m1 = (l: { fiche: Fiche }[]) => trier(l.map((f) => refFiche(module1, f.fiche)));
  const m3 = (l: Iterable<EtatEnfant>) => trier([...l].map((e) => refFiche(module3, e.naissance)));
  const etape = (cle: CleEtape, numerateur: RefFiche[], denominateur: RefFiche[] | null): EtapeCascade => ({
    cle,
    libelle: LIBELLES_ETAPES[cle],
    numerateur,
    denominateur,
    libelleDenominateur: LIBELLES_DENOMINATEURS[cle] ?? '',
  });
  return {
    periode,
    etapes: [
      etape('inscrites', m1(inscrites), null),
      etape('sous_arv', m1(sousArv), m1(inscrites)),
      etape('cv_resultat', m1(avecCv), m1(sousArv)),
      etape('cv_supprimee', m1(supprimees), m1(avecCv)),
      etape('accouchements', m3(nes), null),
      etape('prophylaxie', m3(prophylaxie), m3(denominateur(nes, prophylaxie))),
      etape('pcr_6_semaines', m3(testesAvant2Mois), m3(denominateur(nes, testesAvant2Mois))),
      etape('pcr_positifs', m3(positifs), m3(avecResultat)),
      etape('arv_pediatrique', m3(sousArvPed), m3(positifs)),
      etape('serologie_finale', m3(testFinal), m3(attendus)),
      etape('sortis_negatifs', m3(negatifs), m3(testFinal)),
      etape('enfants_decedes', m3(decedes), null),
      etape('enfants_transferes', m3(transferes), null),
    ],
  };
}

/** Ce que chaque période relit : les dossiers sans N° cohorte, l'état de chaque enfant daté (gardés par base). */
const gardeesParBase = new WeakMap<BaseSuivi, { meresSansCode: Fiche[]; etats: EtatEnfant[] }>();
function gardees(base: BaseSuivi): { meresSansCode: Fiche[]; etats: EtatEnfant[] } {
  let g = gardeesParBase.get(base);
  if (!g) {
    const etats: EtatEnfant[] = [];
    for (const n of base.naissances) {
      const e = etatEnfant(base, n);
      if (e) etats.push(e);
    }
    g = { meresSansCode: base.meres.filter((m) => !codeNormalise(m.code_patiente)), etats };
    gardeesParBase.set(base, g);
  }
  return g;
}

/** Dispensations datées de chaque mère reconnue (gardées par base : elles servent à chaque période). */
const dispensationsGardees = new WeakMap<BaseSuivi, Map<string, { fiche: Fiche; jour: number }[]>>();
function dispensationsParCode(base: BaseSuivi): Map<string, { fiche: Fiche; jour: number }[]> {
  const connues = dispensationsGardees.get(base);
  if (connues) return connues;
  const parCode = new Map<string, { fiche: Fiche; jour: number }[]>();
  for (const d of base.dispensations) {
    const code = base.mereDe.get(d);
    const jour = numeroJour(d.date_dispensation);
    if (!code || jour === null) continue;
    const liste = parCode.get(code);
    if (liste) liste.push({ fiche: d, jour });
    else parCode.set(code, [{ fiche: d, jour }]);
  }
  for (const l of parCode.values()) l.sort((a, b) => a.jour - b.jour || (String(a.fiche.id) < String(b.fiche.id) ? -1 : 1));
  dispensationsGardees.set(base, parCode);
  return parCode;
}

/** Pourcentage arrondi à l'unité ; `null` sans dénominateur ou avec un dénominateur nul. */
export function pourcentage(e: EtapeCascade): number | null {
  if (!e.denominateur || e.denominateur.length === 0) return null;
  return Math.round((100 * e.numerateur.length) / e.denominateur.length);
}
