import { ajouterMois, numeroJour } from './jours';
import type { BaseSuivi, Fiche } from './liens';
import { allaite, estSerologie, examenEnfantDecede, examenEnfantTransfere, naissanceDeces, resultatNegatif, resultatPositif, sortiIndemne, testVirologique } from './options';

// État d'un enfant exposé, lu une fois de sa naissance et de ses examens : la liste de relances et la cascade
// partagent ces règles (une seule écriture de chacune).

export interface ExamenDate {
  fiche: Fiche;
  jour: number;
}

export interface EtatEnfant {
  naissance: Fiche;
  jour: number;
  /** Examens rattachés, datés, par prélèvement croissant (ceux d'avant la naissance n'y sont pas). */
  examens: ExamenDate[];
  allaite: boolean;
  /** Dernière date d'arrêt de l'allaitement notée sur un examen. */
  arretAllaitement: number | null;
  /** 18 mois, ou 3 mois après l'arrêt de l'allaitement si c'est plus tard. */
  echeanceFinale: number;
  /** Décès (mort-né, décès néonatal, « Enfant décédé ») ou transfert de l'enfant. */
  sortie: 'deces' | 'transfert' | null;
  /** Premier résultat positif : le diagnostic de l'enfant (compté une fois). */
  premierPositif: ExamenDate | undefined;
  /** Test final négatif qui clôt le suivi. */
  testFinalValide: ExamenDate | undefined;
  /** Dernier test final négatif qui ne le clôt pas (fait pendant l'allaitement ou avant 15 mois). */
  testFinalARefaire: ExamenDate | undefined;
}

/** Âge du test final : à partir de 15 mois ; après l'arrêt de l'allaitement : au moins 6 semaines plus tard. */
const TEST_FINAL_MOIS_MIN = 15;
const APRES_ARRET_JOURS = 42;

const etats = new WeakMap<BaseSuivi, Map<Fiche, EtatEnfant | null>>();

/** `null` : date de naissance vide ou impossible. */
export function etatEnfant(base: BaseSuivi, n: Fiche): EtatEnfant | null {
  let cache = etats.get(base);
  if (!cache) etats.set(base, (cache = new Map()));
  const connu = cache.get(n);
  if (connu !== undefined) return connu;
  const etat = calculer(base, n);
  cache.set(n, etat);
  return etat;
}

function calculer(base: BaseSuivi, n: Fiche): EtatEnfant | null {
  const jour = numeroJour(n.date_accouchement);
  if (jour === null) return null;
  const examens: ExamenDate[] = [];
  for (const e of base.examensDe.get(n) ?? []) {
    const j = numeroJour(e.date_prelevement);
    if (j !== null) examens.push({ fiche: e, jour: j });
  }
  examens.sort((a, b) => a.jour - b.jour || (String(a.fiche.id) < String(b.fiche.id) ? -1 : 1));
  const auSein = allaite(n.mode_allaitement);
  let arret: number | null = null;
  for (const e of examens) {
    const a = numeroJour(e.fiche.date_arret_allaitement);
    if (a !== null && (arret === null || a > arret)) arret = a;
  }
  const dixHuit = ajouterMois(jour, 18);
  const echeanceFinale = auSein && arret !== null ? Math.max(dixHuit, ajouterMois(arret, 3)) : dixHuit;

  let sortie: EtatEnfant['sortie'] = naissanceDeces(n.statut) ? 'deces' : null;
  for (const e of examens) {
    if (examenEnfantDecede(e.fiche.statut)) sortie = 'deces';
    else if (examenEnfantTransfere(e.fiche.statut) && sortie === null) sortie = 'transfert';
  }

  // Un anticorps positif avant 18 mois peut venir de la mère : seule la sérologie de 18 mois et plus dit l'infection.
  let premierPositif: ExamenDate | undefined;
  // Le test final négatif clôt le suivi s'il est fait à partir de 15 mois et, pour un enfant nourri au sein, au moins
  // 6 semaines après l'arrêt noté de l'allaitement : tant que l'enfant tète, un test négatif ne l'exclut pas. Sans date
  // d'arrêt notée, seule la décision « Sorti indemne » du clinicien (qui a vu l'enfant sevré) clôt le suivi.
  let testFinalValide: ExamenDate | undefined;
  let testFinalARefaire: ExamenDate | undefined;
  const quinze = ajouterMois(jour, TEST_FINAL_MOIS_MIN);
  for (const e of examens) {
    const statut = e.fiche.statut;
    const type = e.fiche.type_test_pcr;
    if (!premierPositif && resultatPositif(statut) && (testVirologique(type) || (estSerologie(type) && e.jour >= dixHuit))) premierPositif = e;
    const indemne = sortiIndemne(statut);
    if (!indemne && !(estSerologie(type) && resultatNegatif(statut))) continue;
    const valide = e.jour >= quinze && (!auSein || (arret !== null ? e.jour >= arret + APRES_ARRET_JOURS : indemne));
    if (valide) testFinalValide ??= e;
    else testFinalARefaire = e;
  }
  return { naissance: n, jour, examens, allaite: auSein, arretAllaitement: arret, echeanceFinale, sortie, premierPositif, testFinalValide, testFinalARefaire };
}
