import { module1, module2, module3, module4, module5 } from '../catalogue/modules';
import type { DefinitionModule } from '../catalogue/types';
import { ajouterMois, numeroJour, numeroJourIso, texteJour } from './jours';
import { codeDuLien, codeNormalise, construireBase, refFiche, type BaseSuivi, type Fiche, type LienNonReconnu, type OptionsSuivi, type RefFiche, type TablesModules } from './liens';
import {
  arvEnfantDebute,
  cvElevee,
  cvEnAttente,
  cvReelle,
  enfantEnAttente,
  estPcr2,
  estSerologie,
  mereAccouchee,
  mereARelancer,
  mereTransferee,
  options,
  resultatNegatif,
  resultatPositif,
  sortiIndemne,
  testVirologique,
} from './options';

// Liste de relances du jour : ce qui est dû ou en retard, calculé des cinq tables pour une date « aujourd'hui ».

export type MotifRelance =
  | 'arv'
  | 'arv_non_debute'
  | 'date_a_verifier'
  | 'psychosocial'
  | 'accouchement'
  | 'pcr'
  | 'pcr_9_mois'
  | 'test_final'
  | 'positif_confirmation'
  | 'positif_arv'
  | 'laboratoire'
  | 'charge_virale'
  | 'charge_virale_a_faire'
  | 'a_relancer';

export const LIBELLES_MOTIFS: Readonly<Record<MotifRelance, string>> = {
  arv: 'Renouvellement ARV en retard',
  arv_non_debute: 'ARV non débutés après inclusion',
  date_a_verifier: 'Date à vérifier',
  psychosocial: 'Suivi psychosocial en retard',
  accouchement: 'Accouchement attendu',
  pcr: 'PCR du nourrisson non faite',
  pcr_9_mois: 'PCR de 9 mois non faite',
  test_final: 'Test final de 18 mois non fait',
  positif_confirmation: 'Enfant positif sans test de confirmation',
  positif_arv: 'Enfant positif sans ARV pédiatrique',
  laboratoire: 'Résultat de laboratoire attendu',
  charge_virale: 'Charge virale élevée',
  charge_virale_a_faire: 'Charge virale à faire',
  a_relancer: 'Mère à relancer',
};

export const ORDRE_MOTIFS: readonly MotifRelance[] = Object.keys(LIBELLES_MOTIFS) as MotifRelance[];

/** Niveau d'une relance : à faire (échéance aujourd'hui ou à venir), en retard, perdue de vue. */
export type NiveauRelance = 'a_faire' | 'en_retard' | 'perdue_de_vue';

export const LIBELLES_NIVEAUX: Readonly<Record<NiveauRelance, string>> = {
  a_faire: 'À faire',
  en_retard: 'En retard',
  perdue_de_vue: 'Perdue de vue',
};

export const ORDRE_NIVEAUX: readonly NiveauRelance[] = ['perdue_de_vue', 'en_retard', 'a_faire'];

/** Délais de la liste (jours ou mois). */
export const DELAIS = Object.freeze({
  accouchementAVenir: 14,
  /** PCR 1 due à 6 semaines, en retard à partir du 56e jour de vie. */
  pcrDueJours: 42,
  pcrRetardJours: 56,
  pcr9Mois: 9,
  testFinalMois: 18,
  /** Au-delà, l'enfant n'est plus suivi par ces relances. */
  suiviEnfantMois: 24,
  laboratoireJours: 30,
  arvApresInclusionJours: 7,
  premiereCvMois: 3,
  cvSuivanteMois: 6,
  /** Un rendez-vous plus lointain est une date à vérifier, pas un patient à jour. */
  rdvMaxJours: 365,
  /** Grossesse : une naissance datée depuis ce nombre de jours avant le terme appartient à cette grossesse. */
  grossesseJours: 280,
  perdueDeVueJours: 28,
});

export interface OptionsRelances extends OptionsSuivi {
  /** Jours de retard à partir desquels une relance passe « perdue de vue » (réglage, 28 par défaut). */
  seuilPerdueDeVue?: number;
}

export interface LigneRelance {
  motif: MotifRelance;
  /** Code de la personne suivie : N° cohorte de la mère, ou code lu dans le lien quand il n'est pas reconnu. */
  code: string;
  /** Raison en français, avec la date qui la fonde. */
  raison: string;
  /** Jours de retard (négatif : l'échéance est à venir) ; `null` quand aucune date ne fonde la relance. */
  joursRetard: number | null;
  niveau: NiveauRelance;
  /** La fiche à ouvrir pour agir. */
  fiche: RefFiche;
  /** Le lien vers le dossier mère n'a pas été reconnu. */
  lienNonReconnu: boolean;
}

export interface ListeRelances {
  lignes: LigneRelance[];
  nonReconnus: LienNonReconnu[];
  /** Fiches écartées parce qu'une date utile est vide ou impossible. */
  datesIllisibles: RefFiche[];
}

const CLOTURE_PSY = options(module5, 'statut')[3];

function jours(n: number): string {
  return `${n} jour${Math.abs(n) > 1 ? 's' : ''}`;
}

export function niveauRelance(joursRetard: number | null, seuil: number = DELAIS.perdueDeVueJours): NiveauRelance {
  if (joursRetard === null || joursRetard <= 0) return 'a_faire';
  return joursRetard >= seuil ? 'perdue_de_vue' : 'en_retard';
}

/** Clé de regroupement d'une fiche liée : la mère reconnue, sinon le code lu, sinon la fiche elle-même. */
function cleGroupe(base: BaseSuivi, fiche: Fiche, champ: string): { cle: string; code: string; reconnu: boolean } {
  const mere = base.mereDe.get(fiche);
  if (mere) return { cle: mere, code: mere, reconnu: true };
  const lu = codeDuLien(fiche[champ]);
  return { cle: lu ? `?${lu}` : `#${String(fiche.id)}`, code: lu || String(fiche[champ] ?? '').trim() || '—', reconnu: false };
}

interface Datee {
  fiche: Fiche;
  jour: number;
}

/** Plus récente d'abord à date égale : la dernière modifiée. */
function plusRecente(a: Datee, b: Datee): boolean {
  return a.jour > b.jour || (a.jour === b.jour && String(a.fiche.modifie_le ?? '') > String(b.fiche.modifie_le ?? ''));
}

/** Fiches datées regroupées par personne, par date croissante ; les dates illisibles sont signalées. */
function groupes(base: BaseSuivi, fiches: readonly Fiche[], champLien: string, champDate: string, module: DefinitionModule, illisibles: RefFiche[]) {
  const parCle = new Map<string, { code: string; reconnu: boolean; fiches: Datee[] }>();
  for (const f of fiches) {
    const jour = numeroJour(f[champDate]);
    if (jour === null) {
      illisibles.push(refFiche(module, f));
      continue;
    }
    const g = cleGroupe(base, f, champLien);
    const groupe = parCle.get(g.cle) ?? { code: g.code, reconnu: g.reconnu, fiches: [] };
    groupe.fiches.push({ fiche: f, jour });
    parCle.set(g.cle, groupe);
  }
  for (const g of parCle.values()) g.fiches.sort((a, b) => (plusRecente(a, b) ? 1 : plusRecente(b, a) ? -1 : 0));
  return [...parCle.values()];
}

export function calculerRelances(tables: TablesModules, aujourdhui: number, opts: OptionsRelances = {}): ListeRelances {
  const base = construireBase(tables, opts);
  const seuil = opts.seuilPerdueDeVue ?? DELAIS.perdueDeVueJours;
  const lignes: LigneRelance[] = [];
  const illisibles: RefFiche[] = [];
  const ajouter = (l: Omit<LigneRelance, 'lienNonReconnu' | 'niveau'> & { lienNonReconnu?: boolean }) =>
    lignes.push({ lienNonReconnu: false, ...l, niveau: niveauRelance(l.joursRetard, seuil) });
  const transferee = (code: string | undefined) => code !== undefined && mereTransferee(base.merParCode.get(code)?.statut);

  relancesMeres(base, aujourdhui, ajouter, illisibles);
  relancesDispensations(base, aujourdhui, ajouter, illisibles, transferee);
  relancesEnfants(base, aujourdhui, ajouter, illisibles, transferee);

  // Dernière visite de chaque couple mère-enfant dont le prochain suivi est passé (couple clôturé : plus rien à faire).
  for (const g of groupes(base, base.visites, 'dossier_concerne', 'date_visite', module5, illisibles)) {
    const v = g.fiches[g.fiches.length - 1];
    if (v.fiche.statut === CLOTURE_PSY || (g.reconnu && transferee(g.code))) continue;
    const prochaine = numeroJour(v.fiche.prochaine_visite);
    if (prochaine === null) illisibles.push(refFiche(module5, v.fiche));
    else if (prochaine < aujourdhui) {
      ajouter({
        code: g.code,
        fiche: refFiche(module5, v.fiche),
        lienNonReconnu: !g.reconnu,
        motif: 'psychosocial',
        joursRetard: aujourdhui - prochaine,
        raison: `Suivi psychosocial prévu le ${texteJour(prochaine)} non fait (${jours(aujourdhui - prochaine)} de retard)`,
      });
    }
  }

  lignes.sort(comparerLignes);
  const vues = new Set<string>();
  const datesIllisibles = illisibles.filter((r) => !vues.has(`${r.moduleId}|${r.id}`) && vues.add(`${r.moduleId}|${r.id}`) !== undefined);
  return { lignes, nonReconnus: base.nonReconnus, datesIllisibles };
}

type Ajouter = (l: Omit<LigneRelance, 'lienNonReconnu' | 'niveau'> & { lienNonReconnu?: boolean }) => void;

/** Mères : « À relancer », terme proche ou dépassé sans accouchement, ARV jamais remis après l'inclusion. */
function relancesMeres(base: BaseSuivi, aujourdhui: number, ajouter: Ajouter, illisibles: RefFiche[]) {
  const dispensees = new Set<string>();
  for (const d of base.dispensations) {
    const code = base.mereDe.get(d);
    const jour = numeroJour(d.date_dispensation);
    if (code && jour !== null && jour <= aujourdhui) dispensees.add(code);
  }
  for (const m of base.meres) {
    const ref = refFiche(module1, m);
    const code = codeNormalise(m.code_patiente);
    if (mereARelancer(m.statut)) {
      const depuis = numeroJourIso(m.modifie_le);
      ajouter({
        code: ref.code,
        fiche: ref,
        motif: 'a_relancer',
        joursRetard: depuis === null ? null : aujourdhui - depuis,
        raison: depuis === null ? 'Dossier marqué « À relancer »' : `Dossier marqué « À relancer » (fiche modifiée le ${texteJour(depuis)})`,
      });
    }
    if (mereTransferee(m.statut)) continue;

    const inclusion = numeroJour(m.date_inclusion);
    if (inclusion === null) illisibles.push(ref);
    else if (!dispensees.has(code) && aujourdhui > inclusion + DELAIS.arvApresInclusionJours) {
      const echeance = inclusion + DELAIS.arvApresInclusionJours;
      ajouter({
        code: ref.code,
        fiche: ref,
        motif: 'arv_non_debute',
        joursRetard: aujourdhui - echeance,
        raison: `Incluse le ${texteJour(inclusion)} : aucune remise d'ARV enregistrée (due au plus tard le ${texteJour(echeance)})`,
      });
    }

    // Une mère dite accouchée (ailleurs aussi) n'attend plus d'accouchement.
    if (mereAccouchee(m.statut)) continue;
    const terme = numeroJour(m.terme_prevu);
    if (terme === null) {
      illisibles.push(ref);
      continue;
    }
    const debutGrossesse = terme - DELAIS.grossesseJours;
    if ((base.naissancesDeMere.get(code) ?? []).some((n) => n.jour !== null && n.jour >= debutGrossesse)) continue;
    if (terme - aujourdhui > DELAIS.accouchementAVenir) continue;
    const ecart = aujourdhui - terme;
    const raison =
      ecart > 0
        ? `Terme prévu le ${texteJour(terme)} dépassé de ${jours(ecart)}, aucun accouchement enregistré`
        : ecart === 0
          ? `Terme prévu aujourd'hui (${texteJour(terme)}), aucun accouchement enregistré`
          : `Accouchement attendu le ${texteJour(terme)}, dans ${jours(-ecart)}`;
    ajouter({ code: ref.code, fiche: ref, motif: 'accouchement', joursRetard: ecart, raison });
  }
}

/** Enceinte ou allaitante : sans naissance enregistrée, ou enfant de moins de 24 mois nourri au sein, ou nouvelle grossesse. */
function enceinteOuAllaitante(base: BaseSuivi, code: string | undefined, aujourdhui: number): boolean {
  if (!code) return true;
  const naissances = (base.naissancesDeMere.get(code) ?? []).filter((n) => n.jour !== null);
  const derniere = naissances[naissances.length - 1];
  if (!derniere || derniere.jour === null) return true;
  const terme = numeroJour(base.merParCode.get(code)?.terme_prevu);
  if (terme !== null && terme - DELAIS.grossesseJours > derniere.jour) return true;
  if (ajouterMois(derniere.jour, DELAIS.suiviEnfantMois) <= aujourdhui) return false;
  return !String(derniere.fiche.mode_allaitement ?? '').startsWith('Substitut');
}

/** Dispensations de chaque patiente : renouvellement, charge virale élevée, résultat attendu, charge virale à faire. */
function relancesDispensations(base: BaseSuivi, aujourdhui: number, ajouter: Ajouter, illisibles: RefFiche[], transferee: (c: string | undefined) => boolean) {
  for (const g of groupes(base, base.dispensations, 'dossier_patiente', 'date_dispensation', module2, illisibles)) {
    if (g.reconnu && transferee(g.code)) continue;
    const commun = (f: Fiche) => ({ code: g.code, fiche: refFiche(module2, f), lienNonReconnu: !g.reconnu });
    const derniere = g.fiches[g.fiches.length - 1];
    const rdv = numeroJour(derniere.fiche.prochain_rdv_arv);
    if (rdv === null) illisibles.push(refFiche(module2, derniere.fiche));
    else if (rdv - aujourdhui > DELAIS.rdvMaxJours) {
      ajouter({
        ...commun(derniere.fiche),
        motif: 'date_a_verifier',
        joursRetard: null,
        raison: `Prochain renouvellement ARV noté le ${texteJour(rdv)}, plus d'un an après aujourd'hui : date à vérifier`,
      });
    } else if (rdv < aujourdhui) {
      ajouter({ ...commun(derniere.fiche), motif: 'arv', joursRetard: aujourdhui - rdv, raison: `Renouvellement ARV prévu le ${texteJour(rdv)} non fait (${jours(aujourdhui - rdv)} de retard)` });
    }

    // Seul un résultat rendu compte : un renouvellement sans prélèvement n'efface ni un résultat élevé ni une attente.
    let resultat: Datee | undefined;
    for (const d of g.fiches) if (cvReelle(d.fiche.charge_virale_resultat)) resultat = d;
    const attente = g.fiches.find((d) => cvEnAttente(d.fiche.charge_virale_resultat) && (!resultat || d.jour > resultat.jour));
    if (resultat && cvElevee(resultat.fiche.charge_virale_resultat)) {
      ajouter({ ...commun(resultat.fiche), motif: 'charge_virale', joursRetard: aujourdhui - resultat.jour, raison: `Dernière charge virale élevée (≥ 1000 copies/mL) le ${texteJour(resultat.jour)}` });
    }
    if (attente) {
      if (aujourdhui - attente.jour > DELAIS.laboratoireJours) {
        ajouter({
          ...commun(attente.fiche),
          motif: 'laboratoire',
          joursRetard: aujourdhui - attente.jour - DELAIS.laboratoireJours,
          raison: `Charge virale prélevée le ${texteJour(attente.jour)} : résultat attendu depuis plus de 30 jours`,
        });
      }
      continue;
    }
    if (resultat && cvElevee(resultat.fiche.charge_virale_resultat)) continue;
    const premiere = g.fiches[0];
    const echeance = resultat ? ajouterMois(resultat.jour, DELAIS.cvSuivanteMois) : ajouterMois(premiere.jour, DELAIS.premiereCvMois);
    if (echeance > aujourdhui) continue;
    if (resultat && !enceinteOuAllaitante(base, g.reconnu ? g.code : undefined, aujourdhui)) continue;
    ajouter({
      ...commun(resultat ? resultat.fiche : premiere.fiche),
      motif: 'charge_virale_a_faire',
      joursRetard: aujourdhui - echeance,
      raison: resultat
        ? `Dernier résultat de charge virale le ${texteJour(resultat.jour)} : contrôle dû le ${texteJour(echeance)} (6 mois)`
        : `Sous ARV depuis le ${texteJour(premiere.jour)} : aucun résultat de charge virale, dû le ${texteJour(echeance)} (3 mois)`,
    });
  }
}

/** Chaque enfant de moins de 24 mois, ni transféré ni sorti : PCR 1, PCR de 9 mois, test final, enfant positif ; résultats attendus. */
function relancesEnfants(base: BaseSuivi, aujourdhui: number, ajouter: Ajouter, illisibles: RefFiche[], transferee: (c: string | undefined) => boolean) {
  for (const n of base.naissances) {
    const naissance = numeroJour(n.date_accouchement);
    const ref = refFiche(module3, n);
    if (naissance === null) {
      illisibles.push(ref);
      continue;
    }
    const codeMere = base.mereDe.get(n);
    if (transferee(codeMere) || naissance > aujourdhui || ajouterMois(naissance, DELAIS.suiviEnfantMois) <= aujourdhui) continue;
    const examens = base.examensDe.get(n) ?? [];
    if (examens.some((e) => sortiIndemne(e.statut) || (estSerologie(e.type_test_pcr) && resultatNegatif(e.statut)))) continue;
    const commun = { code: codeMere ? `${ref.code} (${codeMere})` : ref.code, fiche: ref, lienNonReconnu: !codeMere };
    const ne = `Né le ${texteJour(naissance)}`;

    const positifs = examens
      .filter((e) => testVirologique(e.type_test_pcr) && resultatPositif(e.statut))
      .map((e) => ({ fiche: e, jour: numeroJour(e.date_prelevement) }))
      .filter((e): e is Datee => e.jour !== null)
      .sort((a, b) => a.jour - b.jour);
    const premier = positifs[0];
    if (premier) {
      const depuis = numeroJour(premier.fiche.date_resultat) ?? premier.jour;
      const refPositif = refFiche(module4, premier.fiche);
      const confirme = examens.some((e) => e !== premier.fiche && testVirologique(e.type_test_pcr) && (numeroJour(e.date_prelevement) ?? -Infinity) >= premier.jour);
      if (!confirme) {
        ajouter({ ...commun, fiche: refPositif, motif: 'positif_confirmation', joursRetard: aujourdhui - depuis, raison: `${ne} : PCR positive prélevée le ${texteJour(premier.jour)}, aucun test de confirmation enregistré` });
      }
      if (!examens.some((e) => arvEnfantDebute(e.statut))) {
        ajouter({ ...commun, fiche: refPositif, motif: 'positif_arv', joursRetard: aujourdhui - depuis, raison: `${ne} : PCR positive prélevée le ${texteJour(premier.jour)}, aucune mise sous ARV pédiatrique enregistrée` });
      }
      continue;
    }

    // Un prélèvement fait compte, même si son résultat est encore attendu (le rappel du laboratoire le suit).
    const virologiques = examens.filter((e) => testVirologique(e.type_test_pcr));
    const dixHuitMois = ajouterMois(naissance, DELAIS.testFinalMois);
    if (virologiques.length === 0) {
      const due = naissance + DELAIS.pcrDueJours;
      const retard = naissance + DELAIS.pcrRetardJours;
      if (due <= aujourdhui) {
        ajouter({ ...commun, motif: 'pcr', joursRetard: aujourdhui - retard, raison: `${ne} : PCR 1 due le ${texteJour(due)}, en retard à partir du ${texteJour(retard)}, aucune PCR enregistrée` });
      }
    } else if (!virologiques.some((e) => estPcr2(e.type_test_pcr))) {
      const neufMois = ajouterMois(naissance, DELAIS.pcr9Mois);
      if (neufMois <= aujourdhui && dixHuitMois > aujourdhui) {
        ajouter({ ...commun, motif: 'pcr_9_mois', joursRetard: aujourdhui - neufMois, raison: `${ne} : PCR de 9 mois due le ${texteJour(neufMois)}, non enregistrée` });
      }
    }
    if (dixHuitMois <= aujourdhui && !examens.some((e) => estSerologie(e.type_test_pcr))) {
      ajouter({ ...commun, motif: 'test_final', joursRetard: aujourdhui - dixHuitMois, raison: `${ne} : test final de 18 mois dû le ${texteJour(dixHuitMois)}, non enregistré` });
    }
  }

  // Prélèvements d'enfant encore « en attente » plus de 30 jours après.
  for (const e of base.examens) {
    if (!enfantEnAttente(e.statut)) continue;
    const prelevement = numeroJour(e.date_prelevement);
    const ref = refFiche(module4, e);
    if (prelevement === null) {
      illisibles.push(ref);
      continue;
    }
    if (aujourdhui - prelevement <= DELAIS.laboratoireJours) continue;
    const codeMere = base.mereDe.get(e);
    ajouter({
      code: codeMere ?? (codeDuLien(e.identifiant_nourrisson) || ref.code),
      fiche: ref,
      lienNonReconnu: !codeMere && !base.naissanceDe.has(e),
      motif: 'laboratoire',
      joursRetard: aujourdhui - prelevement - DELAIS.laboratoireJours,
      raison: `${String(e.type_test_pcr ?? 'Prélèvement')} prélevé le ${texteJour(prelevement)} : résultat attendu depuis plus de 30 jours`,
    });
  }
}

const collation = new Intl.Collator('fr');

/** Les plus en retard d'abord, puis l'ordre des motifs, puis le code. */
export function comparerLignes(a: LigneRelance, b: LigneRelance): number {
  const ra = a.joursRetard ?? Number.NEGATIVE_INFINITY;
  const rb = b.joursRetard ?? Number.NEGATIVE_INFINITY;
  if (ra !== rb) return rb - ra;
  const m = ORDRE_MOTIFS.indexOf(a.motif) - ORDRE_MOTIFS.indexOf(b.motif);
  return m !== 0 ? m : collation.compare(a.code, b.code);
}

export function compterParMotif(lignes: readonly LigneRelance[]): Record<MotifRelance, number> {
  const n = Object.fromEntries(ORDRE_MOTIFS.map((m) => [m, 0])) as Record<MotifRelance, number>;
  for (const l of lignes) n[l.motif]++;
  return n;
}

export function compterParNiveau(lignes: readonly LigneRelance[]): Record<NiveauRelance, number> {
  const n: Record<NiveauRelance, number> = { a_faire: 0, en_retard: 0, perdue_de_vue: 0 };
  for (const l of lignes) n[l.niveau]++;
  return n;
}
