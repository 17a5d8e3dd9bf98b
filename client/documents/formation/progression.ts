import { NOMBRE_QUESTIONS, POINTS_PAR_BONNE_REPONSE, SEUIL_REUSSITE, type Question } from './questions';

// Progression d'un apprenant : un enregistrement par module, remplacé à chaque évaluation notée.

export type EtatProgression = 'reussi' | 'en_cours';

export interface Progression {
  id: string;
  apprenant_id: string;
  module_id: string;
  etat: EtatProgression;
  /** Meilleure note obtenue ; absente tant qu'aucune note lisible n'existe. */
  note?: number;
  date_reussite?: string;
  date_delivrance?: string;
  reference?: string;
}

export const idProgression = (apprenant: string, moduleId: string): string => `${apprenant}::${moduleId}`;

const texteOuAbsent = (v: unknown): string | undefined => (typeof v === 'string' ? v : undefined);

/** Lit un enregistrement stocké ; `null` s'il n'appartient pas à l'apprenant ou n'a pas de module lisible. */
export function lireProgression(brut: unknown, apprenant: string): Progression | null {
  if (brut === null || typeof brut !== 'object') return null;
  const o = brut as Record<string, unknown>;
  if (o.apprenant_id !== apprenant || typeof o.module_id !== 'string') return null;
  const note = typeof o.note === 'number' && Number.isFinite(o.note) ? o.note : undefined;
  return {
    id: idProgression(apprenant, o.module_id),
    apprenant_id: apprenant,
    module_id: o.module_id,
    etat: note !== undefined && note >= SEUIL_REUSSITE ? 'reussi' : 'en_cours',
    note,
    date_reussite: texteOuAbsent(o.date_reussite),
    date_delivrance: texteOuAbsent(o.date_delivrance),
    reference: texteOuAbsent(o.reference),
  };
}

const quatreDerniersChiffres = (maintenantMs: number): string => String(Math.trunc(maintenantMs)).slice(-4);

export const referenceCertificat = (moduleId: string, maintenantMs: number): string =>
  `CERT-PTM-${moduleId.toUpperCase()}-${quatreDerniersChiffres(maintenantMs)}`;

export const referenceDiplome = (maintenantMs: number): string => `DIPL-PTM-${quatreDerniersChiffres(maintenantMs)}`;

export const estReussi = (p: Pick<Progression, 'note'> | undefined): boolean => p?.note !== undefined && p.note >= SEUIL_REUSSITE;

export type Badge = { texte: 'À commencer' | 'Réussi' | 'À reprendre'; couleur: 'orange' | 'vert' };

export function badgeModule(p: Progression | undefined): Badge {
  if (p?.note === undefined) return { texte: 'À commencer', couleur: 'orange' };
  return estReussi(p) ? { texte: 'Réussi', couleur: 'vert' } : { texte: 'À reprendre', couleur: 'orange' };
}

export const MESSAGE_REPONSES_MANQUANTES = `Répondez à l'ensemble des ${NOMBRE_QUESTIONS} questions avant de valider votre évaluation.`;

export type ResultatNotation =
  | { ok: false; message: string }
  | { ok: true; message: string; score: number; bonnes: number; progression: Progression };

export interface ContexteNotation {
  apprenant: string;
  moduleId: string;
  moduleNom: string;
  /** Enregistrement déjà stocké pour cet apprenant et ce module. */
  precedent: Progression | undefined;
  aujourdhui: string;
  maintenantMs: number;
}

/**
 * Note une tentative. La meilleure note est gardée ; la référence est fixée à la première tentative notée ;
 * les dates le sont à la première réussite. Le message dépend de la note de cette tentative seulement.
 */
export function noterEvaluation(
  questions: readonly Question[],
  reponses: readonly (number | undefined)[],
  c: ContexteNotation,
): ResultatNotation {
  const repondues = questions.filter((_, i) => typeof reponses[i] === 'number').length;
  if (repondues < questions.length) return { ok: false, message: MESSAGE_REPONSES_MANQUANTES };
  const bonnes = questions.filter((q, i) => reponses[i] === q.bonneIndex).length;
  const score = bonnes * POINTS_PAR_BONNE_REPONSE;
  const p = c.precedent;
  const meilleure = Math.max(p?.note ?? 0, score);
  const reussi = meilleure >= SEUIL_REUSSITE;
  const progression: Progression = {
    id: idProgression(c.apprenant, c.moduleId),
    apprenant_id: c.apprenant,
    module_id: c.moduleId,
    etat: reussi ? 'reussi' : 'en_cours',
    note: meilleure,
    reference: p?.reference ?? referenceCertificat(c.moduleId, c.maintenantMs),
  };
  const dateReussite = reussi ? (p?.date_reussite ?? c.aujourdhui) : p?.date_reussite;
  const dateDelivrance = reussi ? (p?.date_delivrance ?? c.aujourdhui) : p?.date_delivrance;
  if (dateReussite !== undefined) progression.date_reussite = dateReussite;
  if (dateDelivrance !== undefined) progression.date_delivrance = dateDelivrance;
  const message =
    score >= SEUIL_REUSSITE
      ? `Évaluation réussie pour « ${c.moduleNom} » : ${score}/20 (${bonnes}/${questions.length} bonnes réponses). Certificat officiel débloqué !`
      : `Note obtenue : ${score}/20 (${bonnes}/${questions.length}). Le seuil requis est de ${SEUIL_REUSSITE}/20 — relisez le guide et réessayez.`;
  return { ok: true, message, score, bonnes, progression };
}
