import { describe, expect, it } from 'vitest';
import { numeroJour } from './jours';
import type { Fiche, TablesModules } from './liens';
import { calculerRelances, type MotifRelance } from './relances';

// Une petite situation par règle de la liste, avec les défauts reproduits : chaque résultat attendu est compté à la
// main (jours entre deux dates du calendrier), « aujourd'hui » = 13/12/2026.

const AUJOURDHUI = numeroJour('13/12/2026')!;

const mere = (id: string, code: string, v: Record<string, unknown> = {}): Fiche => ({
  id,
  code_patiente: code,
  date_inclusion: '01/01/2026',
  terme_prevu: '01/06/2026',
  statut: 'Accouchée — Suivi postnatal',
  ...v,
});
const disp = (id: string, code: string, date: string, cv: unknown, rdv = '01/02/2027'): Fiche => ({
  id,
  code_dispensation: id,
  dossier_patiente: code,
  date_dispensation: date,
  prochain_rdv_arv: rdv,
  charge_virale_resultat: cv,
});
const naissance = (id: string, mereCode: string, date: string, v: Record<string, unknown> = {}): Fiche => ({
  id,
  code_naissance: id,
  dossier_mere: mereCode,
  date_accouchement: date,
  statut: 'Prophylaxie achevée',
  mode_allaitement: 'Allaitement maternel protégé sous ARV',
  ...v,
});
const examen = (id: string, lien: string, date: string, type: string, statut: string, v: Record<string, unknown> = {}): Fiche => ({
  id,
  code_examen: id,
  identifiant_nourrisson: lien,
  date_prelevement: date,
  type_test_pcr: type,
  statut,
  ...v,
});

const PCR1 = 'PCR 1 précoce (6 semaines)';
const PCR2 = 'PCR 2 contrôle (9 mois)';
const CONFIRMATION = 'PCR de confirmation immédiate';
const SEROLOGIE = 'Sérologie finale (18 mois — Sortie cohorte)';
const NEGATIF = 'Négatif — Non infecté';
const EN_ATTENTE = 'En attente résultat labo';
const POSITIF_ARV = 'Positif — Mis sous ARV pédiatrique';
const POSITIF_SANS_ARV = 'Positif — ARV pédiatrique à débuter';
const CV_ELEVEE = 'Élevée (>= 1000 copies/mL)';
const CV_SUPPRIMEE = 'Supprimée (< 1000 copies/mL)';
const CV_ATTENTE = 'En attente laboratoire';
const PAS_DE_PRELEVEMENT = 'Pas de prélèvement à cette visite';

const tables = (t: { meres?: Fiche[]; disp?: Fiche[]; naissances?: Fiche[]; examens?: Fiche[] }): TablesModules => ({
  dossiers_meres_ptme: t.meres ?? [],
  suivi_arv_grossesse: t.disp ?? [],
  accouchement_prophylaxie: t.naissances ?? [],
  depistage_pcr_nourrisson: t.examens ?? [],
});

// Une mère sous ARV à jour, pour que seules les règles de l'enfant parlent.
const MERE_A_JOUR = mere('m', 'X-1');
const DISP_A_JOUR = disp('d', 'X-1', '01/12/2026', 'Indétectable (< 50 copies/mL)');

type Cas = [nom: string, donnees: TablesModules, motifs: MotifRelance[], attendu: [MotifRelance, string, number | null][]];

const CAS: Cas[] = [
  [
    'le test d’un aîné n’efface pas la PCR 1 du cadet (examen qui ne porte que le code de la mère)',
    tables({
      meres: [MERE_A_JOUR],
      disp: [DISP_A_JOUR],
      naissances: [naissance('aine', 'X-1', '01/03/2025'), naissance('cadet', 'X-1', '01/10/2026')],
      examens: [examen('e-aine', 'Enfant de X-1', '15/04/2025', PCR1, NEGATIF), examen('e2-aine', 'X-1', '01/12/2025', PCR2, NEGATIF)],
    }),
    ['pcr', 'pcr_9_mois'],
    // Cadet né le 01/10 : en retard à partir du 26/11 (56 jours), 17 jours le 13/12.
    [['pcr', 'cadet', 17]],
  ],
  [
    'jumeaux : le test de l’un, par son N° accouchement, ne vaut pas pour l’autre',
    tables({
      meres: [MERE_A_JOUR],
      disp: [DISP_A_JOUR],
      naissances: [naissance('J1', 'X-1', '01/10/2026'), naissance('J2', 'X-1', '01/10/2026')],
      examens: [examen('e-j1', 'J1', '12/11/2026', PCR1, NEGATIF)],
    }),
    ['pcr'],
    [['pcr', 'J2', 17]],
  ],
  [
    'jumeaux : un test qui ne porte que le code de la mère n’est attribué à aucun des deux',
    tables({
      meres: [MERE_A_JOUR],
      disp: [DISP_A_JOUR],
      naissances: [naissance('J1', 'X-1', '01/10/2026'), naissance('J2', 'X-1', '01/10/2026')],
      examens: [examen('e-mere', 'Enfant de X-1', '12/11/2026', PCR1, NEGATIF)],
    }),
    ['pcr'],
    [
      ['pcr', 'J1', 17],
      ['pcr', 'J2', 17],
    ],
  ],
  [
    'enfant né en 2024 : plus suivi après 24 mois (et non « 1 035 jours de retard »)',
    tables({ meres: [MERE_A_JOUR], disp: [DISP_A_JOUR], naissances: [naissance('n2024', 'X-1', '15/02/2024')] }),
    ['pcr', 'pcr_9_mois', 'test_final'],
    [],
  ],
  [
    'enfant d’une mère transférée : plus relancé ici',
    tables({ meres: [mere('m', 'X-1', { statut: 'Transférée' })], naissances: [naissance('n', 'X-1', '01/10/2026')] }),
    ['pcr'],
    [],
  ],
  [
    'PCR de 9 mois après une PCR 1 négative',
    tables({
      meres: [MERE_A_JOUR],
      disp: [DISP_A_JOUR],
      naissances: [naissance('n', 'X-1', '01/01/2026')],
      examens: [examen('e1', 'n', '15/02/2026', PCR1, NEGATIF)],
    }),
    ['pcr', 'pcr_9_mois', 'test_final'],
    // 9 mois le 01/10/2026 : 73 jours.
    [['pcr_9_mois', 'n', 73]],
  ],
  [
    'test final à 18 mois, la PCR de 9 mois faite',
    tables({
      meres: [MERE_A_JOUR],
      disp: [DISP_A_JOUR],
      naissances: [naissance('n', 'X-1', '01/04/2025')],
      examens: [examen('e1', 'n', '15/05/2025', PCR1, NEGATIF), examen('e2', 'n', '05/01/2026', PCR2, NEGATIF)],
    }),
    ['pcr', 'pcr_9_mois', 'test_final'],
    // 18 mois le 01/10/2026 : 73 jours.
    [['test_final', 'n', 73]],
  ],
  [
    'enfant positif sans confirmation ni ARV : deux relances à partir du rendu du résultat',
    tables({
      meres: [MERE_A_JOUR],
      disp: [DISP_A_JOUR],
      naissances: [naissance('n', 'X-1', '01/06/2026')],
      examens: [examen('p', 'n', '15/07/2026', PCR1, POSITIF_SANS_ARV, { date_resultat: '01/08/2026' })],
    }),
    ['positif_confirmation', 'positif_arv', 'pcr_9_mois', 'pcr'],
    // Résultat rendu le 01/08/2026 : 134 jours.
    [
      ['positif_confirmation', 'p', 134],
      ['positif_arv', 'p', 134],
    ],
  ],
  [
    'enfant positif confirmé et mis sous ARV : plus rien à relancer',
    tables({
      meres: [MERE_A_JOUR],
      disp: [DISP_A_JOUR],
      naissances: [naissance('n', 'X-1', '01/06/2026')],
      examens: [examen('p', 'n', '15/07/2026', PCR1, POSITIF_SANS_ARV), examen('c', 'n', '05/08/2026', CONFIRMATION, POSITIF_ARV)],
    }),
    ['positif_confirmation', 'positif_arv', 'pcr_9_mois', 'pcr'],
    [],
  ],
  [
    'un renouvellement sans prélèvement ne cache pas une charge virale élevée',
    tables({
      meres: [mere('m', 'X-1')],
      disp: [disp('haut', 'X-1', '01/08/2026', CV_ELEVEE), disp('r1', 'X-1', '01/10/2026', PAS_DE_PRELEVEMENT), disp('r2', 'X-1', '01/11/2026', '')],
    }),
    ['charge_virale', 'charge_virale_a_faire', 'laboratoire'],
    // Élevée le 01/08/2026 : 134 jours.
    [['charge_virale', 'haut', 134]],
  ],
  [
    'un prélèvement en attente depuis plus de 30 jours reste listé malgré des renouvellements plus récents',
    tables({
      meres: [mere('m', 'X-1')],
      disp: [disp('att', 'X-1', '01/10/2026', CV_ATTENTE), disp('r1', 'X-1', '01/11/2026', PAS_DE_PRELEVEMENT), disp('r2', 'X-1', '01/12/2026', undefined)],
    }),
    ['charge_virale', 'charge_virale_a_faire', 'laboratoire'],
    // Prélevé le 01/10 : 73 jours, dont 43 au-delà des 30 jours du laboratoire.
    [['laboratoire', 'att', 43]],
  ],
  [
    'un résultat rendu après le prélèvement en attente le clôt',
    tables({
      meres: [mere('m', 'X-1')],
      disp: [disp('att', 'X-1', '01/10/2026', CV_ATTENTE), disp('res', 'X-1', '05/12/2026', CV_SUPPRIMEE)],
    }),
    ['charge_virale', 'charge_virale_a_faire', 'laboratoire'],
    [],
  ],
  [
    'charge virale à faire : aucun résultat 3 mois après la première remise d’ARV',
    tables({ meres: [mere('m', 'X-1')], disp: [disp('d1', 'X-1', '01/09/2026', PAS_DE_PRELEVEMENT), disp('d2', 'X-1', '01/11/2026', '')] }),
    ['charge_virale', 'charge_virale_a_faire', 'laboratoire'],
    // Due le 01/12/2026 : 12 jours.
    [['charge_virale_a_faire', 'd1', 12]],
  ],
  [
    'charge virale à faire : dernier résultat de plus de 6 mois chez une femme enceinte',
    tables({ meres: [mere('m', 'X-1', { statut: 'Suivi prénatal actif', terme_prevu: '01/02/2027' })], disp: [disp('d1', 'X-1', '01/05/2026', CV_SUPPRIMEE)] }),
    ['charge_virale_a_faire'],
    // Due le 01/11/2026 : 42 jours.
    [['charge_virale_a_faire', 'd1', 42]],
  ],
  [
    'pas de contrôle à 6 mois pour une mère qui n’allaite pas (substitut lacté)',
    tables({
      meres: [mere('m', 'X-1')],
      disp: [disp('d1', 'X-1', '01/05/2026', CV_SUPPRIMEE)],
      naissances: [naissance('n', 'X-1', '01/03/2026', { mode_allaitement: 'Substitut lacté exclusif sécurisé' })],
      examens: [examen('e', 'n', '12/04/2026', PCR1, NEGATIF)],
    }),
    ['charge_virale_a_faire'],
    [],
  ],
  [
    'date de renouvellement à plus d’un an : « Date à vérifier » au lieu de taire la relance',
    tables({ meres: [mere('m', 'X-1')], disp: [disp('d1', 'X-1', '01/12/2026', CV_SUPPRIMEE, '01/12/2028')] }),
    ['arv', 'date_a_verifier'],
    [['date_a_verifier', 'd1', null]],
  ],
  [
    'mère accouchée ailleurs (statut) : plus d’accouchement attendu, même 560 jours après le terme',
    tables({ meres: [mere('m', 'X-1', { terme_prevu: '01/06/2025' })], disp: [DISP_A_JOUR] }),
    ['accouchement'],
    [],
  ],
  [
    'mère transférée : plus d’accouchement attendu ni de remise d’ARV',
    tables({ meres: [mere('m', 'X-1', { statut: 'Transférée', terme_prevu: '01/10/2026' })] }),
    ['accouchement', 'arv_non_debute'],
    [],
  ],
  [
    'un accouchement de cette grossesse (même avant le terme) clôt l’attente ; celui d’un aîné non',
    tables({
      meres: [
        mere('m1', 'X-1', { statut: 'Sous ARV stabilisée', terme_prevu: '20/11/2026' }),
        mere('m2', 'X-2', { statut: 'Sous ARV stabilisée', terme_prevu: '20/11/2026' }),
      ],
      disp: [disp('d1', 'X-1', '01/12/2026', CV_SUPPRIMEE), disp('d2', 'X-2', '01/12/2026', CV_SUPPRIMEE)],
      naissances: [naissance('avant-terme', 'X-1', '05/11/2026'), naissance('aine', 'X-2', '10/01/2024')],
    }),
    ['accouchement'],
    // Terme du 20/11 dépassé de 23 jours pour X-2.
    [['accouchement', 'm2', 23]],
  ],
  [
    'une PCR 1 prélevée dont le résultat est attendu compte comme faite',
    tables({ meres: [MERE_A_JOUR], disp: [DISP_A_JOUR], naissances: [naissance('n', 'X-1', '01/10/2026')], examens: [examen('e', 'n', '12/11/2026', PCR1, EN_ATTENTE)] }),
    ['pcr'],
    [],
  ],
  [
    'pas de PCR de 9 mois pour un enfant nourri au substitut lacté',
    tables({
      meres: [MERE_A_JOUR],
      disp: [DISP_A_JOUR],
      naissances: [naissance('n', 'X-1', '01/01/2026', { mode_allaitement: 'Substitut lacté exclusif sécurisé' })],
      examens: [examen('e1', 'n', '15/02/2026', PCR1, NEGATIF)],
    }),
    ['pcr_9_mois'],
    [],
  ],
  [
    'test final 3 mois après l’arrêt de l’allaitement quand c’est après 18 mois',
    tables({
      meres: [MERE_A_JOUR],
      disp: [DISP_A_JOUR],
      naissances: [naissance('n', 'X-1', '01/04/2025')],
      examens: [examen('e1', 'n', '15/05/2025', PCR1, NEGATIF), examen('e2', 'n', '05/01/2026', PCR2, NEGATIF, { date_arret_allaitement: '01/09/2026' })],
    }),
    ['test_final'],
    // 18 mois le 01/10/2026, arrêt le 01/09/2026 + 3 mois = 01/12/2026 : 12 jours.
    [['test_final', 'n', 12]],
  ],
  [
    'charge virale tous les 6 mois pendant l’allaitement seulement : l’arrêt noté y met fin',
    tables({
      meres: [mere('m', 'X-1')],
      disp: [disp('d1', 'X-1', '01/05/2026', CV_SUPPRIMEE)],
      naissances: [naissance('n', 'X-1', '01/03/2026')],
      examens: [examen('e', 'n', '12/04/2026', PCR1, NEGATIF, { date_arret_allaitement: '01/10/2026' })],
    }),
    ['charge_virale_a_faire'],
    [],
  ],
  [
    'charge virale tous les 6 mois pendant l’allaitement (aucun arrêt noté)',
    tables({
      meres: [mere('m', 'X-1')],
      disp: [disp('d1', 'X-1', '01/05/2026', CV_SUPPRIMEE)],
      naissances: [naissance('n', 'X-1', '01/03/2026')],
      examens: [examen('e', 'n', '12/04/2026', PCR1, NEGATIF)],
    }),
    ['charge_virale_a_faire'],
    // Dû le 01/11/2026 : 42 jours.
    [['charge_virale_a_faire', 'd1', 42]],
  ],
  [
    'test final négatif : l’enfant sort des relances',
    tables({
      meres: [MERE_A_JOUR],
      disp: [DISP_A_JOUR],
      naissances: [naissance('n', 'X-1', '01/04/2025')],
      examens: [examen('e1', 'n', '15/05/2025', PCR1, NEGATIF), examen('s', 'n', '05/10/2026', SEROLOGIE, 'Sorti indemne à 18 mois')],
    }),
    ['pcr', 'pcr_9_mois', 'test_final'],
    [],
  ],
];

describe('règles de la liste de relances (une situation par règle)', () => {
  it.each(CAS)('%s', (_nom, donnees, motifs, attendu) => {
    const lignes = calculerRelances(donnees, AUJOURDHUI).lignes.filter((l) => motifs.includes(l.motif));
    expect(lignes.map((l) => [l.motif, l.fiche.id, l.joursRetard]).sort()).toEqual([...attendu].sort());
  });

  it('dit pourquoi la date d’un rendez-vous est à vérifier', () => {
    const l = calculerRelances(CAS[15][1], AUJOURDHUI).lignes.find((x) => x.motif === 'date_a_verifier');
    expect(l?.raison).toBe("Prochain renouvellement ARV noté le 01/12/2028, plus d'un an après aujourd'hui : date à vérifier");
  });
});
