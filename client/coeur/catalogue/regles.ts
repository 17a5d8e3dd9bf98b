import { aujourdhuiFr } from '../champs/dates';
import { nombreOuZero } from '../champs/nombres';
import type { DefinitionIndicateur, ValeursFiche } from './types';

// Règles communes aux cinq modules : code automatique, date du jour, montants calculés, indicateurs.

/** "<PRÉFIXE>-<AAAA>-<NNNN>" : une proposition, pas une clé unique (l'identité d'une fiche est son `id`). */
export function codeAutomatique(prefixe: string, maintenant: Date = new Date()): string {
  const annee = String(maintenant.getFullYear()).padStart(4, '0');
  const quatreChiffres = String(maintenant.getTime()).slice(-4).padStart(4, '0');
  return `${prefixe}-${annee}-${quatreChiffres}`;
}

export const autoCode = (prefixe: string) => (): string => codeAutomatique(prefixe);
export const autoAujourdhui = (): string => aujourdhuiFr();

/** max(0, q × p) */
export function calculMontantTotal(v: ValeursFiche): number {
  return Math.max(0, nombreOuZero(v.quantite) * nombreOuZero(v.prix_unitaire));
}

/** max(0, max(0, q × p) − v) : jamais de reste négatif. */
export function calculResteAPayer(v: ValeursFiche): number {
  return Math.max(0, calculMontantTotal(v) - nombreOuZero(v.montant_verse));
}

/** Montant d'une fiche, sauf « Annulée » qui ne compte pas. */
const montantHorsAnnulee = (cle: string) => (f: ValeursFiche): number => (String(f.statut ?? '') === 'Annulée' ? 0 : nombreOuZero(f[cle]));

/** Indicateur additif : chaque fiche y apporte sa part, l'ensemble en est la somme. */
function additif(libelle: string, estMontant: boolean, parFiche: (f: ValeursFiche) => number): DefinitionIndicateur {
  return {
    libelle,
    estMontant,
    parFiche,
    formule: (fiches) => {
      let somme = 0;
      for (const f of fiches) somme += parFiche(f);
      return somme;
    },
  };
}

/** Les quatre indicateurs, dans l'ordre commun aux cinq modules. */
export function indicateursCommuns(
  libelleMontant: string,
  libelleStatut: string,
  libelleTotal: string,
  premierStatut: string,
): readonly DefinitionIndicateur[] {
  return [
    additif(libelleMontant, true, montantHorsAnnulee('montant_total')),
    additif('Reste à recouvrer', true, montantHorsAnnulee('reste_a_payer')),
    additif(libelleStatut, false, (f) => (f.statut === premierStatut ? 1 : 0)),
    additif(libelleTotal, false, () => 1),
  ];
}
