import { validerDateFr } from './dates';

// Calcul du calendrier du champ date (sans React) et signal de fermeture utilisé par le retour arrière.

export const EVENEMENT_FERMER_CALENDRIER = 'kaloma-back-cal';
export const CLASSE_CALENDRIER = 'kaloma-calendrier';

export const ANNEE_MIN_CALENDRIER = 1920;
export const ANNEE_MAX_CALENDRIER = 2050;

export const NOMS_MOIS = [
  'Janvier', 'Février', 'Mars', 'Avril', 'Mai', 'Juin',
  'Juillet', 'Août', 'Septembre', 'Octobre', 'Novembre', 'Décembre',
] as const;
export const JOURS_SEMAINE = ['Lu', 'Ma', 'Me', 'Je', 'Ve', 'Sa', 'Di'] as const;

export interface MoisAffiche {
  annee: number;
  /** 1 à 12 */
  mois: number;
}

export const bornerAnnee = (annee: number): number => Math.min(ANNEE_MAX_CALENDRIER, Math.max(ANNEE_MIN_CALENDRIER, annee));

/** Mois de la valeur quand elle est valide, sinon le mois courant ; l'année reste dans la liste 1920–2050. */
export function moisInitial(valeur: string, maintenant: Date = new Date()): MoisAffiche {
  const r = validerDateFr(valeur);
  if (r.valide && r.iso) return { annee: bornerAnnee(Number(r.iso.slice(0, 4))), mois: Number(r.iso.slice(5, 7)) };
  return { annee: bornerAnnee(maintenant.getFullYear()), mois: maintenant.getMonth() + 1 };
}

/** Cases du mois : une case vide par jour de semaine avant le 1er (semaine commençant le lundi), puis les jours. */
export function casesDuMois({ annee, mois }: MoisAffiche): (number | null)[] {
  const premier = new Date(annee, mois - 1, 1);
  const decalage = (premier.getDay() + 6) % 7;
  const nbJours = new Date(annee, mois, 0).getDate();
  return [...Array<null>(decalage).fill(null), ...Array.from({ length: nbJours }, (_, i) => i + 1)];
}

export function dateDuJour(jour: number, { annee, mois }: MoisAffiche): string {
  return `${String(jour).padStart(2, '0')}/${String(mois).padStart(2, '0')}/${annee}`;
}

/** Vrai quand un calendrier de champ date est ouvert dans la page (le retour arrière le ferme d'abord). */
export function calendrierOuvert(racine: ParentNode = document): boolean {
  return racine.querySelector(`.${CLASSE_CALENDRIER}`) !== null;
}

/** Demande la fermeture de tout calendrier ouvert. */
export function fermerCalendriers(): void {
  window.dispatchEvent(new Event(EVENEMENT_FERMER_CALENDRIER));
}
