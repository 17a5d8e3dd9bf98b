import { module1, module2, module3, module4, module5 } from '../catalogue/modules';
import type { DefinitionModule } from '../catalogue/types';
import { rangsCodes } from './collation';
import { ajouterMois, numeroJour, texteJour } from './jours';
import { episodeEnCours, type Episode } from './episodes';
import { codeDuLien, construireBase, idAvant, refFiche, type BaseSuivi, type Fiche, type LienNonReconnu, type OptionsSuivi, type RefFiche, type TablesModules } from './liens';
import {
  arvEnfantDebute,
  cotrimoxazoleADebuter,
  cotrimoxazoleNonApplicable,
  cotrimoxazoleRenseigne,
  cvElevee,
  cvEnAttente,
  cvReelle,
  enfantEnAttente,
  estPcr2,
  estPcrNaissance,
  estSerologie,
  mereARelancer,
  mereDecedee,
  options,
  prophylaxieDebutee,
  prophylaxieRefusee,
  testVirologique,
} from './options';
import { etatEnfant, type EtatEnfant } from './enfant';

// Liste de relances du jour : ce qui est dû ou en retard, calculé des cinq tables pour une date « aujourd'hui ».

export type MotifRelance =
  | 'arv'
  | 'arv_non_debute'
  | 'date_a_verifier'
  | 'psychosocial'
  | 'accouchement'
  | 'prophylaxie'
  | 'pcr'
  | 'pcr_9_mois'
  | 'test_final'
  | 'positif_confirmation'
  | 'positif_arv'
  | 'cotrimoxazole'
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
  prophylaxie: 'Prophylaxie du nouveau-né non enregistrée',
  pcr: 'PCR du nourrisson non faite',
  pcr_9_mois: 'PCR de 9 mois non faite',
  test_final: 'Test final non fait',
  positif_confirmation: 'Enfant positif sans test de confirmation',
  positif_arv: 'Enfant positif sans ARV pédiatrique',
  cotrimoxazole: 'Cotrimoxazole non débuté',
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
  /** Prophylaxie du nouveau-né : dans les 72 heures ; relancée jusqu'à 12 semaines de vie. */
  prophylaxieJours: 3,
  prophylaxieSuiviJours: 84,
  /** PCR 1 due à 6 semaines, en retard à partir du 56e jour de vie ; cotrimoxazole dès 6 semaines. */
  pcrDueJours: 42,
  pcrRetardJours: 56,
  cotrimoxazoleJours: 42,
  pcr9Mois: 9,
  testFinalMois: 18,
  /** Test final : 3 mois après l'arrêt de l'allaitement quand c'est plus tard que 18 mois. */
  apresAllaitementMois: 3,
  /** Allaitement (enfant de moins de 24 mois nourri au sein) : charge virale de la mère tous les 6 mois. */
  allaitementMois: 24,
  /** Un enfant reste relancé jusqu'au test final, au plus 12 mois après son échéance. */
  suiviApresTestFinalMois: 12,
  laboratoireJours: 30,
  arvApresInclusionJours: 7,
  premiereCvMois: 3,
  cvSuivanteMois: 6,
  /** Charge virale de fin de grossesse : à 34 semaines, soit 42 jours avant le terme. */
  cvFinGrossesseJours: 42,
  /** Un résultat compte pour l'épisode à partir de 3 mois avant l'inclusion. */
  cvAvantInclusionMois: 3,
  /** Déjà sous ARV : une remise dans les 90 jours avant l'inclusion. */
  arvAvantInclusionJours: 90,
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

/**
 * « Perdue de vue » ne se dit que d'un rendez-vous ou d'un renouvellement manqué (la femme ne vient plus) : un
 * résultat attendu du laboratoire, un examen ou un traitement à faire restent « en retard » au plus.
 */
const MOTIFS_PERDUE_DE_VUE: ReadonlySet<MotifRelance> = new Set(['arv', 'psychosocial', 'a_relancer']);

export function niveauRelance(joursRetard: number | null, seuil: number = DELAIS.perdueDeVueJours, motif?: MotifRelance): NiveauRelance {
  if (joursRetard === null || joursRetard <= 0) return 'a_faire';
  if (joursRetard < seuil) return 'en_retard';
  return motif === undefined || MOTIFS_PERDUE_DE_VUE.has(motif) ? 'perdue_de_vue' : 'en_retard';
}

interface Datee {
  fiche: Fiche;
  jour: number;
}

interface Groupe {
  code: string;
  reconnu: boolean;
  /** Par date croissante. */
  fiches: Datee[];
}

/** Plus récente d'abord à date égale : la dernière modifiée, puis l'identifiant (jamais l'ordre de stockage). */
function plusRecente(a: Datee, b: Datee): boolean {
  if (a.jour !== b.jour) return a.jour > b.jour;
  const ma = String(a.fiche.modifie_le ?? '');
  const mb = String(b.fiche.modifie_le ?? '');
  return ma !== mb ? ma > mb : idAvant(b.fiche, a.fiche);
}

/**
 * Fiches datées regroupées par personne, par date croissante ; les dates illisibles sont signalées. Clé : la mère
 * reconnue, sinon le code lu (« ?code »), sinon la fiche elle-même (« #id »).
 */
function groupes(base: BaseSuivi, fiches: readonly Fiche[], champLien: string, champDate: string, module: DefinitionModule, illisibles: RefFiche[]): Map<string, Groupe> {
  const parCle = new Map<string, Groupe>();
  for (const f of fiches) {
    const jour = numeroJour(f[champDate]);
    if (jour === null) {
      illisibles.push(refFiche(module, f));
      continue;
    }
    const mere = base.mereDe.get(f);
    let groupe: Groupe | undefined;
    if (mere !== undefined) {
      groupe = parCle.get(mere);
      if (!groupe) parCle.set(mere, (groupe = { code: mere, reconnu: true, fiches: [] }));
    } else {
      const lu = codeDuLien(f[champLien]);
      const cle = lu ? `?${lu}` : `#${String(f.id)}`;
      groupe = parCle.get(cle);
      if (!groupe) parCle.set(cle, (groupe = { code: lu || String(f[champLien] ?? '').trim() || '—', reconnu: false, fiches: [] }));
    }
    groupe.fiches.push({ fiche: f, jour });
  }
  for (const g of parCle.values()) if (g.fiches.length > 1) g.fiches.sort((a, b) => (plusRecente(a, b) ? 1 : plusRecente(b, a) ? -1 : 0));
  return parCle;
}

/** Le groupe d'une mère reconnue. */
function groupeDe(parCle: Map<string, Groupe>, code: string): Groupe | undefined {
  const g = parCle.get(code);
  return g?.reconnu ? g : undefined;
}

export function calculerRelances(tables: TablesModules, aujourdhui: number, opts: OptionsRelances = {}): ListeRelances {
  const base = construireBase(tables, opts);
  const seuil = opts.seuilPerdueDeVue ?? DELAIS.perdueDeVueJours;
  const lignes: LigneRelance[] = [];
  const illisibles: RefFiche[] = [];
  // Une ligne, un objet écrit champ par champ (sans recopie d'objets intermédiaires : 40 000 lignes à 50 000 fiches).
  const ajouter: Ajouter = (l) => {
    lignes.push({
      motif: l.motif,
      code: l.code,
      raison: l.raison,
      joursRetard: l.joursRetard,
      niveau: niveauRelance(l.joursRetard, seuil, l.motif),
      fiche: l.fiche,
      lienNonReconnu: l.lienNonReconnu ?? false,
    });
  };
  // Seule la grossesse en cours décide : un ancien dossier « Transférée » ne ferme pas la nouvelle.
  const cloturee = (code: string | undefined) => episodeEnCours(base, code)?.cloture === true;

  const dispGroupes = groupes(base, base.dispensations, 'dossier_patiente', 'date_dispensation', module2, illisibles);
  const visiteGroupes = groupes(base, base.visites, 'dossier_concerne', 'date_visite', module5, illisibles);
  relancesMeres(base, aujourdhui, ajouter, illisibles, dispGroupes, visiteGroupes);
  relancesDispensations(base, aujourdhui, ajouter, illisibles, cloturee, dispGroupes);
  relancesEnfants(base, aujourdhui, ajouter, illisibles);

  // Dernière visite de chaque couple mère-enfant dont le prochain suivi est passé (couple clôturé : plus rien à faire).
  for (const g of visiteGroupes.values()) {
    const v = g.fiches[g.fiches.length - 1];
    if (v.fiche.statut === CLOTURE_PSY || (g.reconnu && cloturee(g.code))) continue;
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

  trierLignes(lignes);
  const vues = new Set<string>();
  const datesIllisibles = illisibles.filter((r) => !vues.has(`${r.moduleId}|${r.id}`) && vues.add(`${r.moduleId}|${r.id}`) !== undefined);
  datesIllisibles.sort((a, b) => (a.moduleId !== b.moduleId ? (a.moduleId < b.moduleId ? -1 : 1) : a.id < b.id ? -1 : a.id > b.id ? 1 : 0));
  return { lignes, nonReconnus: base.nonReconnus, datesIllisibles };
}

type Ajouter = (l: Omit<LigneRelance, 'lienNonReconnu' | 'niveau'> & { lienNonReconnu?: boolean }) => void;

/**
 * « À relancer » compte depuis le rendez-vous manqué qui l'explique (renouvellement ARV ou suivi psychosocial
 * passé), jamais depuis la dernière modification de la fiche ; sans rendez-vous passé, il n'a pas de date.
 */
function rendezVousManque(code: string, aujourdhui: number, disp: Map<string, Groupe>, visites: Map<string, Groupe>): { jour: number; quoi: string } | null {
  const manques: { jour: number; quoi: string }[] = [];
  const d = groupeDe(disp, code)?.fiches.at(-1);
  const rdv = d ? numeroJour(d.fiche.prochain_rdv_arv) : null;
  if (rdv !== null && rdv < aujourdhui) manques.push({ jour: rdv, quoi: 'renouvellement ARV prévu le' });
  const v = groupeDe(visites, code)?.fiches.at(-1);
  const prochaine = v ? numeroJour(v.fiche.prochaine_visite) : null;
  if (prochaine !== null && prochaine < aujourdhui) manques.push({ jour: prochaine, quoi: 'suivi psychosocial prévu le' });
  manques.sort((a, b) => a.jour - b.jour);
  return manques[0] ?? null;
}

/** Mères (grossesse en cours) : « À relancer », terme proche ou dépassé sans accouchement, ARV jamais remis après l'inclusion. */
function relancesMeres(base: BaseSuivi, aujourdhui: number, ajouter: Ajouter, illisibles: RefFiche[], disp: Map<string, Groupe>, visites: Map<string, Groupe>) {
  for (const [code, episodes] of base.episodes) {
    const ep = episodes[episodes.length - 1];
    const m = ep.derniere;
    const ref = refFiche(module1, m);
    if (mereARelancer(m.statut)) {
      const manque = rendezVousManque(code, aujourdhui, disp, visites);
      ajouter({
        code: ref.code,
        fiche: ref,
        motif: 'a_relancer',
        joursRetard: manque === null ? null : aujourdhui - manque.jour,
        raison: manque === null ? 'Dossier marqué « À relancer »' : `Dossier marqué « À relancer » : ${manque.quoi} ${texteJour(manque.jour)}, manqué`,
      });
    }
    if (ep.cloture) continue;

    const inclusion = ep.inclusion;
    if (inclusion === null) illisibles.push(refFiche(module1, ep.premiere));
    else {
      // Une remise datée peu avant l'inclusion (femme déjà sous ARV) compte comme une remise de cette grossesse.
      const remise = groupeDe(disp, code)?.fiches.some((d) => d.jour >= inclusion - DELAIS.arvAvantInclusionJours && d.jour <= aujourdhui) === true;
      if (!remise && aujourdhui > inclusion + DELAIS.arvApresInclusionJours) {
        const echeance = inclusion + DELAIS.arvApresInclusionJours;
        const refInclusion = refFiche(module1, ep.premiere);
        ajouter({
          code: refInclusion.code,
          fiche: refInclusion,
          motif: 'arv_non_debute',
          joursRetard: aujourdhui - echeance,
          raison: `Incluse le ${texteJour(inclusion)} : aucune remise d'ARV enregistrée (due au plus tard le ${texteJour(echeance)})`,
        });
      }
    }

    // Une mère dite accouchée (ailleurs aussi) ou dont une naissance appartient à cette grossesse n'attend plus d'accouchement.
    if (ep.accouchee) continue;
    const terme = ep.terme;
    if (terme === null) {
      illisibles.push(ref);
      continue;
    }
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

/**
 * Allaitante au jour donné : le dernier enfant de la mère a moins de 24 mois, est nourri au sein et aucun arrêt
 * de l'allaitement n'est noté avant ce jour.
 */
function allaitante(base: BaseSuivi, code: string, jour: number): boolean {
  const naissances = (base.naissancesDeMere.get(code) ?? []).filter((n) => n.jour !== null && n.jour <= jour);
  const derniere = naissances[naissances.length - 1];
  if (!derniere) return false;
  const etat = etatEnfant(base, derniere.fiche);
  if (!etat || !etat.allaite || etat.sortie === 'deces') return false;
  if (ajouterMois(etat.jour, DELAIS.allaitementMois) <= jour) return false;
  return etat.arretAllaitement === null || etat.arretAllaitement > jour;
}

/** Échéance de charge virale : due le jour dit, satisfaite par un résultat rendu à partir de `depuis`. */
interface EcheanceCv {
  jour: number;
  depuis: number;
  fiche: Fiche;
  raison: (jour: number) => string;
}

/**
 * Charge virale due (règles nationales PTME) : à l'inclusion d'une femme déjà sous ARV sans résultat des 3 derniers
 * mois ; 3 mois après le début des ARV ; à 34-36 semaines de grossesse (terme prévu − 42 jours) ; puis tous les 6
 * mois pendant la grossesse et l'allaitement. Seuls les résultats rendus de l'épisode (depuis 3 mois avant
 * l'inclusion) comptent. La plus ancienne échéance non satisfaite fait la relance.
 */
function echeancesChargeVirale(base: BaseSuivi, g: Groupe, ep: Episode | undefined, dernierResultat: Datee | undefined): EcheanceCv[] {
  const premiere = g.fiches[0];
  const derniere = g.fiches[g.fiches.length - 1];
  const sortie: EcheanceCv[] = [];
  const inclusion = ep?.inclusion ?? null;
  const dejaSousArv = inclusion !== null && premiere.jour < inclusion;
  if (dejaSousArv) {
    sortie.push({
      jour: inclusion,
      depuis: ajouterMois(inclusion, -DELAIS.cvAvantInclusionMois),
      fiche: derniere.fiche,
      raison: (j) => `Déjà sous ARV à l'inclusion le ${texteJour(inclusion)} : aucun résultat de charge virale des 3 mois précédents, dû le ${texteJour(j)}`,
    });
  } else {
    sortie.push({
      jour: ajouterMois(premiere.jour, DELAIS.premiereCvMois),
      depuis: premiere.jour,
      fiche: premiere.fiche,
      raison: (j) => `Sous ARV depuis le ${texteJour(premiere.jour)} : aucun résultat de charge virale, dû le ${texteJour(j)} (3 mois)`,
    });
  }
  if (ep && !ep.accouchee && ep.terme !== null) {
    const semaines34 = ep.terme - DELAIS.cvFinGrossesseJours;
    const terme = ep.terme;
    sortie.push({
      jour: Math.max(semaines34, inclusion ?? semaines34),
      depuis: semaines34,
      fiche: derniere.fiche,
      raison: (j) => `Terme prévu le ${texteJour(terme)} : charge virale de 34-36 semaines due le ${texteJour(j)}, aucun résultat depuis`,
    });
  }
  if (dernierResultat) {
    const jour = ajouterMois(dernierResultat.jour, DELAIS.cvSuivanteMois);
    // Enceinte (grossesse en cours non accouchée) ou allaitante à l'échéance ; lien non reconnu : on ne sait pas, on relance.
    const due = !g.reconnu || (ep !== undefined && !ep.accouchee) || allaitante(base, g.code, jour);
    if (due) {
      sortie.push({
        jour,
        depuis: dernierResultat.jour + 1,
        fiche: dernierResultat.fiche,
        raison: (j) => `Dernier résultat de charge virale le ${texteJour(dernierResultat.jour)} : contrôle dû le ${texteJour(j)} (6 mois)`,
      });
    }
  }
  return sortie;
}

/** Dispensations de chaque patiente : renouvellement, charge virale élevée, résultat attendu, charge virale à faire. */
function relancesDispensations(base: BaseSuivi, aujourdhui: number, ajouter: Ajouter, illisibles: RefFiche[], cloturee: (c: string | undefined) => boolean, dispGroupes: Map<string, Groupe>) {
  for (const g of dispGroupes.values()) {
    if (g.reconnu && cloturee(g.code)) continue;
    const ep = g.reconnu ? episodeEnCours(base, g.code) : undefined;
    const code = g.code;
    const lienNonReconnu = !g.reconnu;
    const derniere = g.fiches[g.fiches.length - 1];
    const rdv = numeroJour(derniere.fiche.prochain_rdv_arv);
    if (rdv === null) illisibles.push(refFiche(module2, derniere.fiche));
    else if (rdv - aujourdhui > DELAIS.rdvMaxJours) {
      ajouter({
        code,
        fiche: refFiche(module2, derniere.fiche),
        lienNonReconnu,
        motif: 'date_a_verifier',
        joursRetard: null,
        raison: `Prochain renouvellement ARV noté le ${texteJour(rdv)}, plus d'un an après aujourd'hui : date à vérifier`,
      });
    } else if (rdv < aujourdhui) {
      ajouter({ code, fiche: refFiche(module2, derniere.fiche), lienNonReconnu, motif: 'arv', joursRetard: aujourdhui - rdv, raison: `Renouvellement ARV prévu le ${texteJour(rdv)} non fait (${jours(aujourdhui - rdv)} de retard)` });
    }

    // Seul un résultat rendu de l'épisode compte : un renouvellement sans prélèvement n'efface ni un résultat élevé ni une attente.
    const debutEpisode = ep ? ajouterMois(ep.inclusion ?? ep.debut, -DELAIS.cvAvantInclusionMois) : -Infinity;
    // Les remises sont par date croissante : le dernier résultat rendu est le plus récent de l'épisode.
    let resultat: Datee | undefined;
    for (const d of g.fiches) if (d.jour >= debutEpisode && cvReelle(d.fiche.charge_virale_resultat)) resultat = d;
    const attente = g.fiches.find((d) => d.jour >= debutEpisode && cvEnAttente(d.fiche.charge_virale_resultat) && (!resultat || d.jour > resultat.jour));
    if (resultat && cvElevee(resultat.fiche.charge_virale_resultat)) {
      ajouter({ code, fiche: refFiche(module2, resultat.fiche), lienNonReconnu, motif: 'charge_virale', joursRetard: aujourdhui - resultat.jour, raison: `Dernière charge virale élevée (≥ 1000 copies/mL) le ${texteJour(resultat.jour)}` });
    }
    if (attente) {
      if (aujourdhui - attente.jour > DELAIS.laboratoireJours) {
        ajouter({
          code,
          fiche: refFiche(module2, attente.fiche),
          lienNonReconnu,
          motif: 'laboratoire',
          joursRetard: aujourdhui - attente.jour - DELAIS.laboratoireJours,
          raison: `Charge virale prélevée le ${texteJour(attente.jour)} : résultat attendu depuis plus de 30 jours`,
        });
      }
      continue;
    }
    if (resultat && cvElevee(resultat.fiche.charge_virale_resultat)) continue;
    let due: EcheanceCv | undefined;
    for (const e of echeancesChargeVirale(base, g, ep, resultat)) {
      const satisfaite = resultat !== undefined && resultat.jour >= e.depuis;
      if (e.jour <= aujourdhui && !satisfaite && (!due || e.jour < due.jour)) due = e;
    }
    if (!due) continue;
    ajouter({ code, fiche: refFiche(module2, due.fiche), lienNonReconnu, motif: 'charge_virale_a_faire', joursRetard: aujourdhui - due.jour, raison: due.raison(due.jour) });
  }
}

/**
 * Chaque enfant ni décédé ni transféré (ni sa mère transférée ou perdue de vue avec cette grossesse), jusqu'à son
 * test final : prophylaxie, PCR de 6 semaines, cotrimoxazole, PCR de 9 mois, test final, enfant positif ; résultats attendus.
 */
function relancesEnfants(base: BaseSuivi, aujourdhui: number, ajouter: Ajouter, illisibles: RefFiche[]) {
  const sortis = new Set<Fiche>();
  for (const n of base.naissances) {
    const ref = refFiche(module3, n);
    const etat = etatEnfant(base, n);
    if (etat === null) {
      illisibles.push(ref);
      continue;
    }
    const ep = base.episodeDe.get(n);
    // Le décès de la mère ne clôt pas le suivi de l'enfant ; son transfert ou sa perte de vue l'emportent avec lui.
    const mereSortie = ep !== undefined && ep.cloture && !mereDecedee(ep.derniere.statut);
    if (etat.sortie !== null || mereSortie) {
      sortis.add(n);
      continue;
    }
    if (etat.jour > aujourdhui || etat.testFinalValide) continue;
    if (ajouterMois(etat.echeanceFinale, DELAIS.suiviApresTestFinalMois) <= aujourdhui) continue;
    relancesUnEnfant(base, etat, aujourdhui, ajouter, ref);
  }

  // Prélèvements d'enfant encore « en attente » plus de 30 jours après (enfant décédé ou transféré : plus rien à attendre).
  for (const e of base.examens) {
    if (!enfantEnAttente(e.statut)) continue;
    const n = base.naissanceDe.get(e);
    if (n && sortis.has(n)) continue;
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

function relancesUnEnfant(base: BaseSuivi, etat: EtatEnfant, aujourdhui: number, ajouter: Ajouter, ref: RefFiche) {
  const n = etat.naissance;
  const naissance = etat.jour;
  const codeMere = base.mereDe.get(n);
  const code = codeMere ? `${ref.code} (${codeMere})` : ref.code;
  const lienNonReconnu = !codeMere;
  const ne = `Né le ${texteJour(naissance)}`;
  const examens = etat.examens;

  // Prophylaxie : à donner dans les 72 heures ; un refus de la famille est une décision notée, pas un oubli.
  if (!prophylaxieDebutee(n) && !prophylaxieRefusee(n.statut) && aujourdhui - naissance <= DELAIS.prophylaxieSuiviJours) {
    const limite = naissance + DELAIS.prophylaxieJours;
    ajouter({ code, fiche: ref, lienNonReconnu, motif: 'prophylaxie', joursRetard: aujourdhui - limite, raison: `${ne} : prophylaxie non enregistrée, à débuter dans les 72 heures (au plus tard le ${texteJour(limite)})` });
  }

  // Cotrimoxazole dès 6 semaines, jusqu'à ce que l'infection soit exclue (test final) : la dernière réponse notée décide ;
  // « Non applicable » noté avant 6 semaines (PCR à la naissance) ne dit rien du traitement à 6 semaines.
  let ctx: (typeof examens)[number] | undefined;
  for (let i = examens.length - 1; i >= 0 && !ctx; i--) {
    const v = examens[i].fiche.cotrimoxazole_actif;
    if (cotrimoxazoleRenseigne(v) && !(cotrimoxazoleNonApplicable(v) && examens[i].jour - naissance < DELAIS.cotrimoxazoleJours)) ctx = examens[i];
  }
  const ctxDu = naissance + DELAIS.cotrimoxazoleJours;
  if (ctxDu <= aujourdhui && (!ctx || cotrimoxazoleADebuter(ctx.fiche.cotrimoxazole_actif))) {
    ajouter({
      code,
      lienNonReconnu,
      fiche: ctx ? refFiche(module4, ctx.fiche) : ref,
      motif: 'cotrimoxazole',
      joursRetard: aujourdhui - ctxDu,
      raison: `${ne} : cotrimoxazole dû dès 6 semaines (le ${texteJour(ctxDu)}), ${ctx ? `noté « à débuter » le ${texteJour(ctx.jour)}` : 'non enregistré'}`,
    });
  }

  const premier = etat.premierPositif;
  if (premier) {
    const depuis = numeroJour(premier.fiche.date_resultat) ?? premier.jour;
    const refPositif = refFiche(module4, premier.fiche);
    const test = testVirologique(premier.fiche.type_test_pcr) ? `PCR positive prélevée le ${texteJour(premier.jour)}` : `test final positif prélevé le ${texteJour(premier.jour)}`;
    const confirme = examens.some((e) => e.fiche !== premier.fiche && e.jour >= premier.jour && (testVirologique(e.fiche.type_test_pcr) || estSerologie(e.fiche.type_test_pcr)));
    if (!confirme) {
      ajouter({ code, lienNonReconnu, fiche: refPositif, motif: 'positif_confirmation', joursRetard: aujourdhui - depuis, raison: `${ne} : ${test}, aucun test de confirmation enregistré` });
    }
    if (!examens.some((e) => arvEnfantDebute(e.fiche.statut))) {
      ajouter({ code, lienNonReconnu, fiche: refPositif, motif: 'positif_arv', joursRetard: aujourdhui - depuis, raison: `${ne} : ${test}, aucune mise sous ARV pédiatrique enregistrée` });
    }
    // Enfant diagnostiqué : ni PCR ni test final à attendre.
    return;
  }

  // Un prélèvement fait compte, même si son résultat est encore attendu (le rappel du laboratoire le suit) ; la PCR à
  // la naissance ne remplace pas celle de 6 semaines.
  const virologiques = examens.filter((e) => testVirologique(e.fiche.type_test_pcr) && !estPcrNaissance(e.fiche.type_test_pcr));
  const dixHuitMois = ajouterMois(naissance, DELAIS.testFinalMois);
  if (virologiques.length === 0) {
    const due = naissance + DELAIS.pcrDueJours;
    const retard = naissance + DELAIS.pcrRetardJours;
    if (due <= aujourdhui) {
      const deja = examens.some((e) => estPcrNaissance(e.fiche.type_test_pcr)) ? 'seule la PCR à la naissance est enregistrée' : 'aucune PCR enregistrée';
      ajouter({ code, fiche: ref, lienNonReconnu, motif: 'pcr', joursRetard: aujourdhui - retard, raison: `${ne} : PCR 1 due le ${texteJour(due)}, en retard à partir du ${texteJour(retard)}, ${deja}` });
    }
  } else {
    // PCR de 9 mois : pour l'enfant encore nourri au sein à 9 mois ; faite si une PCR est prélevée à partir de 6 mois.
    const neufMois = ajouterMois(naissance, DELAIS.pcr9Mois);
    const sixMois = ajouterMois(naissance, 6);
    const auSeinA9Mois = etat.allaite && (etat.arretAllaitement === null || etat.arretAllaitement > neufMois);
    const faite = virologiques.some((e) => estPcr2(e.fiche.type_test_pcr) || e.jour >= sixMois);
    if (auSeinA9Mois && !faite && neufMois <= aujourdhui && dixHuitMois > aujourdhui) {
      ajouter({ code, fiche: ref, lienNonReconnu, motif: 'pcr_9_mois', joursRetard: aujourdhui - neufMois, raison: `${ne} : PCR de 9 mois due le ${texteJour(neufMois)}, non enregistrée` });
    }
  }

  const finale = etat.echeanceFinale;
  const quand = finale > dixHuitMois ? `3 mois après l'arrêt de l'allaitement le ${texteJour(etat.arretAllaitement as number)}` : '18 mois';
  const aRefaire = etat.testFinalARefaire;
  if (aRefaire && etat.allaite && etat.arretAllaitement === null) {
    ajouter({
      code,
      lienNonReconnu,
      fiche: refFiche(module4, aRefaire.fiche),
      motif: 'test_final',
      joursRetard: null,
      raison: `${ne} : test final négatif le ${texteJour(aRefaire.jour)} pendant l'allaitement, à refaire 3 mois après son arrêt (date d'arrêt à noter)`,
    });
  } else if (finale <= aujourdhui) {
    ajouter({
      code,
      fiche: ref,
      lienNonReconnu,
      motif: 'test_final',
      joursRetard: aujourdhui - finale,
      raison: aRefaire
        ? `${ne} : test final du ${texteJour(aRefaire.jour)} fait trop tôt, à refaire (dû le ${texteJour(finale)}, ${quand})`
        : `${ne} : test final dû le ${texteJour(finale)} (${quand}), non enregistré`,
    });
  }
}

const RANG_MOTIFS = Object.fromEntries(ORDRE_MOTIFS.map((m, i) => [m, i])) as Record<MotifRelance, number>;
const NB_MOTIFS = ORDRE_MOTIFS.length;
/** Au-delà, les clés ne sont plus comptées dans un tableau (dates aberrantes) : tri par comparaison. */
const CLES_COMPTEES_MAX = 1 << 22;

/**
 * Les plus en retard d'abord (sans date en dernier), puis l'ordre des motifs, puis le code par la collation française ;
 * la fiche départage. Retard et motif font une clé entière, le code son rang de collation (chaque code distinct rangé
 * une fois) : deux tris par comptage, stables, puis l'identifiant de la fiche entre lignes de même clé et même rang.
 */
function trierLignes(lignes: LigneRelance[]): void {
  const n = lignes.length;
  if (n < 2) return;
  let min = Infinity;
  let max = -Infinity;
  const numeros = new Map<string, number>();
  const distincts: string[] = [];
  const codeDe = new Uint32Array(n);
  let dernier: string | undefined;
  let numero = 0;
  for (let i = 0; i < n; i++) {
    const l = lignes[i];
    const j = l.joursRetard;
    if (j !== null) {
      if (j < min) min = j;
      if (j > max) max = j;
    }
    // Les lignes d'une même personne se suivent souvent : même code que la précédente, pas de recherche.
    if (l.code !== dernier) {
      dernier = l.code;
      let k = numeros.get(dernier);
      if (k === undefined) {
        k = distincts.length;
        numeros.set(dernier, k);
        distincts.push(dernier);
      }
      numero = k;
    }
    codeDe[i] = numero;
  }
  const rangs = rangsCodes(distincts);
  const sansDate = max === -Infinity ? 0 : max - min + 1;
  const cles = new Float64Array(n);
  const rangDe = new Float64Array(n);
  for (let i = 0; i < n; i++) {
    const l = lignes[i];
    cles[i] = (l.joursRetard === null ? sansDate : max - l.joursRetard) * NB_MOTIFS + RANG_MOTIFS[l.motif];
    rangDe[i] = rangs[codeDe[i]];
  }
  const nbCles = (sansDate + 1) * NB_MOTIFS;
  let ordre: Uint32Array<ArrayBuffer> = new Uint32Array(n);
  for (let i = 0; i < n; i++) ordre[i] = i;
  if (nbCles <= CLES_COMPTEES_MAX) ordre = compter(compter(ordre, rangDe, distincts.length), cles, nbCles);
  else ordre.sort((a, b) => cles[a] - cles[b] || rangDe[a] - rangDe[b] || a - b);
  const triees = Array.from(ordre, (i) => lignes[i]);
  // Même retard, même motif, même code (à la collation près) : la fiche départage, l'ordre de stockage jamais.
  for (let debut = 0; debut < n; ) {
    let fin = debut + 1;
    const a = ordre[debut];
    while (fin < n && cles[ordre[fin]] === cles[a] && rangDe[ordre[fin]] === rangDe[a]) fin++;
    if (fin - debut > 1) {
      const serie = triees.slice(debut, fin).sort(parFiche);
      for (let i = 0; i < serie.length; i++) triees[debut + i] = serie[i];
    }
    debut = fin;
  }
  for (let i = 0; i < n; i++) lignes[i] = triees[i];
}

/** Tri par comptage, stable : `ordre` rangé par `cle` (entiers de 0 à `nb` − 1). */
function compter(ordre: Uint32Array, cle: Float64Array, nb: number): Uint32Array<ArrayBuffer> {
  const debuts = new Uint32Array(nb + 1);
  for (let i = 0; i < ordre.length; i++) debuts[cle[ordre[i]] + 1]++;
  for (let k = 0; k < nb; k++) debuts[k + 1] += debuts[k];
  const sortie = new Uint32Array(ordre.length);
  for (let i = 0; i < ordre.length; i++) sortie[debuts[cle[ordre[i]]]++] = ordre[i];
  return sortie;
}

function parFiche(a: LigneRelance, b: LigneRelance): number {
  return a.fiche.id < b.fiche.id ? -1 : a.fiche.id > b.fiche.id ? 1 : 0;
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
