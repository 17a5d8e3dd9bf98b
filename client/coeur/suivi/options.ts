import { module1, module2, module4 } from '../catalogue/modules';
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
const POSITIFS = choix(module4, 'statut', 'Positif');
const ARV_DEBUTES = new Set(options(module4, 'statut').filter((o) => o.includes('Mis sous ARV')));
const NEGATIFS = new Set([...choix(module4, 'statut', 'Négatif'), ...choix(module4, 'statut', 'Sorti indemne')]);
const SORTIS = choix(module4, 'statut', 'Sorti indemne');

/** Test virologique : PCR 1, PCR 2 ou PCR de confirmation (la sérologie finale n'en est pas un). */
export const testVirologique = (t: unknown) => PCR1.has(valeur(t)) || PCR2.has(valeur(t)) || CONFIRMATION.has(valeur(t));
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

// Dossier mère.
const ACCOUCHEE = choix(module1, 'statut', 'Accouchée');
const TRANSFEREE = choix(module1, 'statut', 'Transférée');
const A_RELANCER = choix(module1, 'statut', 'À relancer');
export const mereAccouchee = (s: unknown) => ACCOUCHEE.has(valeur(s));
export const mereTransferee = (s: unknown) => TRANSFEREE.has(valeur(s));
export const mereARelancer = (s: unknown) => A_RELANCER.has(valeur(s));
