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

function sommeHorsAnnulees(fiches: readonly ValeursFiche[], cle: string): number {
  let somme = 0;
  for (const f of fiches) {
    if (String(f.statut ?? '') === 'Annulée') continue;
    somme += nombreOuZero(f[cle]);
  }
  return somme;
}

/** Les quatre indicateurs, dans l'ordre commun aux cinq modules. */
export function indicateursCommuns(
  libelleMontant: string,
  libelleStatut: string,
  libelleTotal: string,
  premierStatut: string,
): readonly DefinitionIndicateur[] {
  return [
    { libelle: libelleMontant, estMontant: true, formule: (f) => sommeHorsAnnulees(f, 'montant_total') },
    { libelle: 'Reste à recouvrer', estMontant: true, formule: (f) => sommeHorsAnnulees(f, 'reste_a_payer') },
    { libelle: libelleStatut, estMontant: false, formule: (f) => f.filter((x) => x.statut === premierStatut).length },
    { libelle: libelleTotal, estMontant: false, formule: (f) => f.length },
  ];
}
