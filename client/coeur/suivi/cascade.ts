import { module1, module3 } from '../catalogue/modules';
import { ajouterMois, numeroJour } from './jours';
import { codeNormalise, construireBase, refFiche, type Fiche, type OptionsSuivi, type RefFiche, type TablesModules } from './liens';
import { arvEnfantDebute, cvReelle, cvSupprimee, estSerologie, options, resultatEnfantReel, resultatNegatif, resultatPositif, testVirologique } from './options';
import type { Periode } from './periodes';
import { bornesPeriode } from './periodes';

// Cascade PTME d'une période : chaque chiffre garde la liste des fiches qui le fondent, et chaque numérateur est
// pris dans son dénominateur (aucun pourcentage ne peut dépasser 100 %).
//
// Côté mère, la cascade suit les femmes inscrites dans la période (date d'inclusion) : ARV, charge virale et
// suppression sont cherchés dans leurs dispensations datées au plus tard le dernier jour de la période ; seul un
// résultat de charge virale rendu compte.
// Côté enfant, tout se compte par enfant (une naissance ; des jumeaux sont deux enfants) :
// - couverture du dépistage précoce : parmi les enfants nés dans la période, ceux dont un premier test
//   virologique a été prélevé dans les deux mois qui suivent la naissance ;
// - positivité : parmi les enfants dont un test virologique prélevé dans la période a un résultat rendu, ceux
//   dont un de ces résultats est positif ; parmi eux, ceux dont la mise sous ARV est enregistrée ;
// - test final : parmi les enfants qui atteignent 18 mois dans la période, ceux dont le test final est
//   enregistré ; parmi eux, ceux dont ce test est négatif.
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
  accouchements: 'Enfants nés de mères PTME',
  prophylaxie: 'Nouveau-nés ayant débuté la prophylaxie',
  pcr_6_semaines: 'Nourrissons testés par PCR avant 2 mois',
  pcr_positifs: 'Nourrissons PCR positifs',
  arv_pediatrique: 'Nourrissons positifs mis sous ARV pédiatrique',
  serologie_finale: 'Tests finaux (18 mois) réalisés',
  sortis_negatifs: 'Enfants sortis de la cohorte négatifs',
};

export const ORDRE_ETAPES: readonly CleEtape[] = Object.keys(LIBELLES_ETAPES) as CleEtape[];

/** Libellé du dénominateur de chaque étape qui en a un. */
export const LIBELLES_DENOMINATEURS: Readonly<Partial<Record<CleEtape, string>>> = {
  sous_arv: 'femmes inscrites',
  cv_resultat: 'femmes sous ARV',
  cv_supprimee: 'femmes avec un résultat',
  prophylaxie: 'enfants nés',
  pcr_6_semaines: 'nourrissons nés dans la période',
  pcr_positifs: 'nourrissons avec un résultat de PCR',
  arv_pediatrique: 'nourrissons positifs',
  serologie_finale: 'enfants atteignant 18 mois',
  sortis_negatifs: 'tests finaux réalisés',
};

const PROPHYLAXIE_DEBUTEE = new Set(options(module3, 'statut').filter((o) => o.startsWith('Prophylaxie')));

function dans(jour: number | null, b: { debut: number; fin: number }): boolean {
  return jour !== null && jour >= b.debut && jour <= b.fin;
}

export function calculerCascade(tables: TablesModules, periode: Periode, opts: OptionsSuivi = {}): Cascade | null {
  const b = bornesPeriode(periode);
  if (!b) return null;
  const base = construireBase(tables, opts);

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
  const sousArv = inscrites.filter((m) => (dispensationsParMere.get(codeNormalise(m.code_patiente))?.length ?? 0) > 0);
  const derniereCv = new Map<Fiche, Fiche>();
  for (const m of sousArv) {
    let derniere: { fiche: Fiche; jour: number } | undefined;
    for (const d of dispensationsParMere.get(codeNormalise(m.code_patiente)) ?? []) {
      if (cvReelle(d.fiche.charge_virale_resultat) && (!derniere || d.jour > derniere.jour)) derniere = d;
    }
    if (derniere) derniereCv.set(m, derniere.fiche);
  }
  const avecCv = sousArv.filter((m) => derniereCv.has(m));
  const supprimees = avecCv.filter((m) => cvSupprimee(derniereCv.get(m)?.charge_virale_resultat));

  // Côté enfant : chaque liste est une liste de naissances (un enfant, une fois).
  const examens = (n: Fiche) => base.examensDe.get(n) ?? [];
  const jourNaissance = (n: Fiche) => numeroJour(n.date_accouchement);
  const nes = base.naissances.filter((n) => dans(jourNaissance(n), b));
  const prophylaxie = nes.filter((n) => PROPHYLAXIE_DEBUTEE.has(String(n.statut)));
  const testesAvant2Mois = nes.filter((n) => {
    const j = jourNaissance(n) as number;
    const limite = ajouterMois(j, 2);
    return examens(n).some((e) => {
      const p = numeroJour(e.date_prelevement);
      return testVirologique(e.type_test_pcr) && p !== null && p >= j && p <= limite;
    });
  });
  const resultatsPeriode = (n: Fiche) => examens(n).filter((e) => testVirologique(e.type_test_pcr) && resultatEnfantReel(e.statut) && dans(numeroJour(e.date_prelevement), b));
  const avecResultat = base.naissances.filter((n) => resultatsPeriode(n).length > 0);
  const positifs = avecResultat.filter((n) => resultatsPeriode(n).some((e) => resultatPositif(e.statut)));
  const sousArvPed = positifs.filter((n) => examens(n).some((e) => arvEnfantDebute(e.statut)));
  const dixHuitMois = base.naissances.filter((n) => {
    const j = jourNaissance(n);
    return j !== null && dans(ajouterMois(j, 18), b);
  });
  const testFinal = dixHuitMois.filter((n) => examens(n).some((e) => estSerologie(e.type_test_pcr) && resultatEnfantReel(e.statut)));
  const negatifs = testFinal.filter((n) => examens(n).some((e) => estSerologie(e.type_test_pcr) && resultatNegatif(e.statut)));

  const m1 = (l: Fiche[]) => l.map((f) => refFiche(module1, f));
  const m3 = (l: Fiche[]) => l.map((f) => refFiche(module3, f));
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
      etape('prophylaxie', m3(prophylaxie), m3(nes)),
      etape('pcr_6_semaines', m3(testesAvant2Mois), m3(nes)),
      etape('pcr_positifs', m3(positifs), m3(avecResultat)),
      etape('arv_pediatrique', m3(sousArvPed), m3(positifs)),
      etape('serologie_finale', m3(testFinal), m3(dixHuitMois)),
      etape('sortis_negatifs', m3(negatifs), m3(testFinal)),
    ],
  };
}

/** Pourcentage arrondi à l'unité ; `null` sans dénominateur ou avec un dénominateur nul. */
export function pourcentage(e: EtapeCascade): number | null {
  if (!e.denominateur || e.denominateur.length === 0) return null;
  return Math.round((100 * e.numerateur.length) / e.denominateur.length);
}
