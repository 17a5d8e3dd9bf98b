import { APP } from '../../coeur/socle/constantes';
import { catalogue } from '../../coeur/catalogue/modules';
import { SEUIL_REUSSITE } from './questions';

// Titre officiel (certificat de module ou diplôme de fin de formation) : données et textes communs
// au rendu à l'écran et au PDF.

export type TypeTitre = 'certificat' | 'diplome';

export interface Titre {
  typeTitre: TypeTitre;
  apprenant: string;
  moduleNom?: string;
  note?: number;
  dateReussite: string;
  dateDelivrance: string;
  reference: string;
}

export const COULEURS_TITRE = Object.freeze({ marine: '#1D3F91', or: '#E8A808', texte: '#111318' });

export const intituleDialogue = (t: Titre): string =>
  t.typeTitre === 'diplome' ? 'Diplôme officiel KALOMA' : 'Certificat de réussite KALOMA';

export const intitulePdf = (t: Titre): string =>
  t.typeTitre === 'diplome' ? 'DIPLÔME OFFICIEL KALOMA DE FIN DE FORMATION' : 'CERTIFICAT OFFICIEL DE RÉUSSITE DE MODULE';

export const nomFichierTitre = (t: Titre): string =>
  `${t.typeTitre === 'diplome' ? 'Diplome' : 'Certificat'}-KALOMA-${t.reference}.pdf`;

export const libelleParcoursComplet = (): string => `Intégralité des ${catalogue.length} modules métier`;

export const applicationVersion = (): string => `${APP.nom} (v${APP.version})`;

/** Fin de la phrase de l'écran, après « KALOMA certifie que <apprenant> ». */
export function suiteEcran(t: Titre): string {
  return t.typeTitre === 'diplome'
    ? ` a réussi l'intégralité des ${catalogue.length} modules de formation à l'utilisation de ${APP.nom}.`
    : ` a réussi le module « ${t.moduleNom ?? ''} » de ${APP.nom} avec la note vérifiée de ${t.note ?? 0}/20.`;
}

/** Fin de la phrase du PDF, après « KALOMA certifie que <apprenant> ». */
export function suitePdf(t: Titre): string {
  return t.typeTitre === 'diplome'
    ? ` a complété et réussi avec succès l'ensemble des ${catalogue.length} modules de la formation officielle à l'utilisation de l'application métier ${applicationVersion()}.`
    : ` a réussi avec succès le module « ${t.moduleNom ?? ''} » de la formation officielle à l'utilisation de ${APP.nom}, avec la note vérifiée de ${t.note ?? 0}/20 (seuil requis : ${SEUIL_REUSSITE}/20).`;
}
