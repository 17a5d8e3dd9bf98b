import type { DefinitionChamp, DefinitionModule, LienDate, ValeursFiche } from '../catalogue/types';
import { aujourdhuiFr, joursDansMois, validerDateFr } from './dates';

// Dates qui ne peuvent pas être vraies : signalées sous le champ, sans bloquer l'enregistrement
// (une saisie tardive ou une exception réelle reste possible).

/** AAAA-MM-JJ d'une date JJ/MM/AAAA valide, sinon null (une date illisible a déjà son erreur). */
function iso(valeur: unknown): string | null {
  if (typeof valeur !== 'string') return null;
  return validerDateFr(valeur).iso ?? null;
}

/** AAAA-MM-JJ de la date décalée de `mois` mois, ramenée au dernier jour du mois d'arrivée. */
export function ajouterMois(dateIso: string, mois: number): string {
  const [a, m, j] = dateIso.split('-').map(Number);
  const index = a * 12 + (m - 1) + mois;
  const annee = Math.floor(index / 12);
  const moisArrivee = (index % 12) + 1;
  const jour = Math.min(j, joursDansMois(moisArrivee, annee));
  return `${annee}-${String(moisArrivee).padStart(2, '0')}-${String(jour).padStart(2, '0')}`;
}

function libelleDe(module: DefinitionModule, cle: string): string {
  return module.champs.find((c) => c.cle === cle)?.libelle ?? cle;
}

/** Dates des fiches liées retrouvées par le formulaire (absentes : contrôle non fait). */
export type DatesLiees = Readonly<Partial<Record<LienDate, string>>>;

const LIBELLES_LIENS: Record<LienDate, string> = { inclusion_mere: "l'inclusion de la mère" };

function avertissementChamp(module: DefinitionModule, champ: DefinitionChamp, valeurs: ValeursFiche, aujourdhui: string, liees: DatesLiees): string {
  const controle = champ.controleDate;
  const date = iso(valeurs[champ.cle]);
  if (!controle || !date) return '';
  const jour = iso(aujourdhui);
  if (controle.pasDansLeFutur && jour && date > jour) {
    return `Date dans le futur (aujourd'hui : ${aujourdhui}) : vérifiez la saisie.`;
  }
  if (controle.videSi) {
    const { cle, valeurs: attente } = controle.videSi;
    const etat = String(valeurs[cle] ?? '');
    if (attente.includes(etat)) return `Date saisie alors que « ${libelleDe(module, cle)} » est « ${etat} » : vérifiez la saisie.`;
  }
  const avant = controle.pasAvant ?? controle.apres;
  if (avant) {
    const reference = iso(valeurs[avant]);
    if (reference && date < reference) {
      return `Date antérieure à « ${libelleDe(module, avant)} » (${String(valeurs[avant])}) : vérifiez la saisie.`;
    }
    if (controle.apres && reference && date === reference) {
      return `Même jour que « ${libelleDe(module, avant)} » : un rendez-vous suivant vient après, vérifiez la saisie.`;
    }
  }
  if (controle.auPlusMoisApres) {
    const { cle, mois } = controle.auPlusMoisApres;
    const reference = iso(valeurs[cle]);
    if (reference && date > ajouterMois(reference, mois)) {
      return `Plus de ${mois} mois après « ${libelleDe(module, cle)} » (${String(valeurs[cle])}) : vérifiez la saisie.`;
    }
  }
  if (controle.auPlusMoisAvantLiee) {
    const { lien, mois } = controle.auPlusMoisAvantLiee;
    const reference = iso(liees[lien]);
    if (reference && date < ajouterMois(reference, -mois)) {
      return `Plus de ${mois} mois avant ${LIBELLES_LIENS[lien]} (${String(liees[lien])}) : vérifiez la saisie.`;
    }
  }
  return '';
}

/** Avertissements par clé de champ (seulement les champs concernés). */
export function avertissementsDates(
  module: DefinitionModule,
  valeurs: ValeursFiche,
  aujourdhui: string = aujourdhuiFr(),
  liees: DatesLiees = {},
): Record<string, string> {
  const resultat: Record<string, string> = {};
  for (const champ of module.champs) {
    const texte = avertissementChamp(module, champ, valeurs, aujourdhui, liees);
    if (texte) resultat[champ.cle] = texte;
  }
  return resultat;
}
