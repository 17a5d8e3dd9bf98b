import { module1, module2, module3, module4 } from '../catalogue/modules';
import type { DefinitionModule } from '../catalogue/types';

/** Les choix d'un champ, lus dans le catalogue : les calculs n'écrivent aucun libellé d'option à la main. */
export function options(module: DefinitionModule, cle: string): readonly string[] {
  const champ = module.champs.find((c) => c.cle === cle);
  if (!champ?.options) throw new Error(`Champ sans options : ${module.id}.${cle}`);
  return champ.options;
}

/** Les choix d'un champ qui commencent par un mot donné (l'ordre des options peut changer sans fausser les règles). */
function choix(module: DefinitionModule, cle: string, debut: string): Set<string> {
  const trouves = options(module, cle).filter((o) => o.startsWith(debut));
  if (trouves.length === 0) throw new Error(`Aucune option « ${debut}… » dans ${module.id}.${cle}`);
  return new Set(trouves);
}

const valeur = (v: unknown) => (typeof v === 'string' ? v : '');

// Charge virale : seul un résultat rendu compte ; « en attente », « pas de prélèvement » ou un champ vide n'en sont pas.
const CV_SUPPRIMEES = new Set([...choix(module2, 'charge_virale_resultat', 'Indétectable'), ...choix(module2, 'charge_virale_resultat', 'Supprimée')]);
const CV_ELEVEES = choix(module2, 'charge_virale_resultat', 'Élevée');
const CV_EN_ATTENTE = choix(module2, 'charge_virale_resultat', 'En attente');

export const cvReelle = (v: unknown) => CV_SUPPRIMEES.has(valeur(v)) || CV_ELEVEES.has(valeur(v));
export const cvSupprimee = (v: unknown) => CV_SUPPRIMEES.has(valeur(v));
export const cvElevee = (v: unknown) => CV_ELEVEES.has(valeur(v));
export const cvEnAttente = (v: unknown) => CV_EN_ATTENTE.has(valeur(v));

// Examens de l'enfant : étape (type) et résultat (statut).
const PCR1 = choix(module4, 'type_test_pcr', 'PCR 1');
const PCR2 = choix(module4, 'type_test_pcr', 'PCR 2');
const CONFIRMATION = new Set(options(module4, 'type_test_pcr').filter((o) => o.includes('confirmation')));
const SEROLOGIE = choix(module4, 'type_test_pcr', 'Sérologie');
const PCR_NAISSANCE = choix(module4, 'type_test_pcr', 'PCR à la naissance');
const POSITIFS = choix(module4, 'statut', 'Positif');
const ARV_DEBUTES = new Set(options(module4, 'statut').filter((o) => o.includes('Mis sous ARV')));
const NEGATIFS = new Set([...choix(module4, 'statut', 'Négatif'), ...choix(module4, 'statut', 'Sorti indemne')]);
const SORTIS = choix(module4, 'statut', 'Sorti indemne');

/** Test virologique : PCR à la naissance, PCR 1, PCR 2 ou PCR de confirmation (la sérologie finale n'en est pas un). */
export const testVirologique = (t: unknown) => PCR1.has(valeur(t)) || PCR2.has(valeur(t)) || CONFIRMATION.has(valeur(t)) || PCR_NAISSANCE.has(valeur(t));
export const estPcr1 = (t: unknown) => PCR1.has(valeur(t));
export const estPcrNaissance = (t: unknown) => PCR_NAISSANCE.has(valeur(t));
export const estPcr2 = (t: unknown) => PCR2.has(valeur(t));
export const estConfirmation = (t: unknown) => CONFIRMATION.has(valeur(t));
export const estSerologie = (t: unknown) => SEROLOGIE.has(valeur(t));
export const resultatPositif = (s: unknown) => POSITIFS.has(valeur(s));
export const arvEnfantDebute = (s: unknown) => ARV_DEBUTES.has(valeur(s));
/** Résultat rendu (positif ou négatif) : « en attente » ou vide n'en sont pas. */
export const resultatEnfantReel = (s: unknown) => POSITIFS.has(valeur(s)) || NEGATIFS.has(valeur(s));
export const resultatNegatif = (s: unknown) => NEGATIFS.has(valeur(s));
export const sortiIndemne = (s: unknown) => SORTIS.has(valeur(s));
export const enfantEnAttente = (s: unknown) => valeur(s).startsWith('En attente');
const DECEDE = choix(module4, 'statut', 'Enfant décédé');
const TRANSFERE = choix(module4, 'statut', 'Enfant transféré');
export const examenEnfantDecede = (s: unknown) => DECEDE.has(valeur(s));
export const examenEnfantTransfere = (s: unknown) => TRANSFERE.has(valeur(s));

// Cotrimoxazole : « à débuter » est la seule réponse qui demande une action ; les autres disent une décision prise.
const CTX_A_DEBUTER = choix(module4, 'cotrimoxazole_actif', 'Non — à débuter');
const CTX_NON_APPLICABLE = choix(module4, 'cotrimoxazole_actif', 'Non applicable');
export const cotrimoxazoleNonApplicable = (v: unknown) => CTX_NON_APPLICABLE.has(valeur(v));
export const cotrimoxazoleADebuter = (v: unknown) => CTX_A_DEBUTER.has(valeur(v));
const CTX = new Set(options(module4, 'cotrimoxazole_actif'));
export const cotrimoxazoleRenseigne = (v: unknown) => CTX.has(valeur(v));

// Naissance : prophylaxie et issue.
const SANS_PROPHYLAXIE = choix(module3, 'prophylaxie_enfant', 'Aucune');
const PROPHYLAXIE_ENGAGEE = new Set([...choix(module3, 'statut', 'Prophylaxie initiée'), ...choix(module3, 'statut', 'Prophylaxie en cours'), ...choix(module3, 'statut', 'Prophylaxie achevée')]);
const PROPHYLAXIE_NON_DONNEE = new Set([...choix(module3, 'statut', 'Prophylaxie non administrée'), ...choix(module3, 'statut', 'Refusée')]);
const REFUSEE = choix(module3, 'statut', 'Refusée');
const MORT_NE = choix(module3, 'statut', 'Mort-né');
const DECES_NEONATAL = choix(module3, 'statut', 'Décès néonatal');
const SUBSTITUT = choix(module3, 'mode_allaitement', 'Substitut');
const PROPHYLAXIES = new Set(options(module3, 'prophylaxie_enfant'));
/**
 * Prophylaxie débutée : un statut qui la dit engagée, ou un médicament noté sans statut qui dise le contraire (un
 * nouveau-né mis sous sirop puis référé en pédiatrie l'a bien débutée).
 */
export function prophylaxieDebutee(n: { statut?: unknown; prophylaxie_enfant?: unknown }): boolean {
  if (PROPHYLAXIE_ENGAGEE.has(valeur(n.statut))) return true;
  if (PROPHYLAXIE_NON_DONNEE.has(valeur(n.statut)) || MORT_NE.has(valeur(n.statut))) return false;
  const p = valeur(n.prophylaxie_enfant);
  return PROPHYLAXIES.has(p) && !SANS_PROPHYLAXIE.has(p);
}
export const prophylaxieRefusee = (s: unknown) => REFUSEE.has(valeur(s));
export const naissanceSansVie = (s: unknown) => MORT_NE.has(valeur(s));
export const naissanceDeces = (s: unknown) => MORT_NE.has(valeur(s)) || DECES_NEONATAL.has(valeur(s));
/** Nourri au sein (exclusif ou mixte) : tout sauf le substitut lacté exclusif. */
export const allaite = (mode: unknown) => !SUBSTITUT.has(valeur(mode));

// Dossier mère.
const ACCOUCHEE = choix(module1, 'statut', 'Accouchée');
const TRANSFEREE = choix(module1, 'statut', 'Transférée');
const DECEDEE = choix(module1, 'statut', 'Décédée');
const PERDUE_CONFIRMEE = choix(module1, 'statut', 'Perdue de vue');
const A_RELANCER = choix(module1, 'statut', 'À relancer');
export const mereAccouchee = (s: unknown) => ACCOUCHEE.has(valeur(s));
export const mereTransferee = (s: unknown) => TRANSFEREE.has(valeur(s));
export const mereARelancer = (s: unknown) => A_RELANCER.has(valeur(s));
export const mereDecedee = (s: unknown) => DECEDEE.has(valeur(s));
/** Statut qui clôt un épisode : transférée, décédée, perdue de vue confirmée. */
export const mereCloturee = (s: unknown) => TRANSFEREE.has(valeur(s)) || DECEDEE.has(valeur(s)) || PERDUE_CONFIRMEE.has(valeur(s));
