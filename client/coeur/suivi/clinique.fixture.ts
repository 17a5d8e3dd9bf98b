// Cas de la revue clinique, écrits comme les formulaires les écrivent (dates JJ/MM/AAAA en texte, options telles
// qu'enregistrées, champs de gestion remplis) ; « aujourd'hui » = 13/12/2026. Les relances et chiffres attendus par
// les tests sont comptés à la main sur ce tableau, pas par le code testé.
import type { Fiche, TablesModules } from './liens';

const technique = (id: string, modifie = '2026-12-01T08:00:00.000Z') => ({
  id,
  est_exemple: false,
  est_formation: false,
  version_enregistrement: 1,
  cree_le: '2026-06-01T08:00:00.000Z',
  modifie_le: modifie,
});

function mere(id: string, code: string, inclusion: string, terme: string, statut: string, modifie?: string): Fiche {
  return {
    ...technique(id, modifie),
    code_patiente: code,
    date_inclusion: inclusion,
    terme_prevu: terme,
    identifiant_anonymise: `Patiente ${code}`,
    centre_suivi: 'CSI Maternité Makelekele',
    stade_clinique: 'Stade 1 — Asymptomatique',
    quantite: 3,
    prix_unitaire: 0,
    montant_total: 0,
    montant_verse: 0,
    reste_a_payer: 0,
    statut,
    observations: '',
  };
}

function remise(id: string, code: string, date: string, rdv: string, cv: string): Fiche {
  return {
    ...technique(id),
    code_dispensation: `SUI-${id}`,
    date_dispensation: date,
    prochain_rdv_arv: rdv,
    dossier_patiente: `${code} — Patiente`,
    protocole_arv: 'TLD (TDF + 3TC + DTG)',
    charge_virale_resultat: cv,
    quantite: 90,
    prix_unitaire: 0,
    montant_total: 0,
    montant_verse: 0,
    reste_a_payer: 0,
    statut: 'Observance optimale (>= 95 %)',
    observations: '',
  };
}

function naissance(id: string, code: string, date: string, mereCode: string, prophylaxie: string, statut: string, allaitement = 'Allaitement maternel protégé sous ARV'): Fiche {
  return {
    ...technique(id),
    code_naissance: code,
    date_accouchement: date,
    dossier_mere: `${mereCode} — Patiente`,
    voie_accouchement: 'Voie basse sécurisée',
    prophylaxie_enfant: prophylaxie,
    mode_allaitement: allaitement,
    quantite: 31,
    prix_unitaire: 0,
    montant_total: 0,
    montant_verse: 0,
    reste_a_payer: 0,
    statut,
    observations: '',
  };
}

function examen(
  id: string,
  lien: string,
  prelevement: string,
  resultat: string,
  type: string,
  cotrimoxazole: string,
  statut: string,
  dates: { arret?: string; naissance?: string } = {},
): Fiche {
  return {
    ...technique(id),
    code_examen: `DEP-${id}`,
    date_prelevement: prelevement,
    date_resultat: resultat,
    identifiant_nourrisson: lien,
    type_test_pcr: type,
    cotrimoxazole_actif: cotrimoxazole,
    date_arret_allaitement: dates.arret ?? '',
    date_naissance_enfant: dates.naissance ?? '',
    quantite: 6,
    prix_unitaire: 0,
    montant_total: 0,
    montant_verse: 0,
    reste_a_payer: 0,
    statut,
    observations: '',
  };
}

const NVP = 'Névirapine (NVP) sirop 6 semaines';
const AUCUNE = 'Aucune — non administrée';
const PCR_NAISSANCE = 'PCR à la naissance';
const PCR1 = 'PCR 1 précoce (6 semaines)';
const PCR2 = 'PCR 2 contrôle (9 mois)';
const CONFIRMATION = 'PCR de confirmation immédiate';
const FINAL = 'Sérologie finale (18 mois — Sortie cohorte)';
const CTX_OUI = 'Oui — Débutée dès 6 semaines';
const NEGATIF = 'Négatif — Non infecté';
const INDETECTABLE = 'Indétectable (< 50 copies/mL)';
const SUPPRIMEE = 'Supprimée (< 1000 copies/mL)';
const SANS_PRELEVEMENT = 'Pas de prélèvement à cette visite';
const ACCOUCHEE = 'Accouchée — Suivi postnatal';

// R-01 : un aîné de 18 mois et un nouveau-né de 16 jours ; le test final de l'aîné ne porte que le code de la mère.
export const M01 = mere('m01', 'R-01', '05/08/2026', '30/11/2026', ACCOUCHEE);
export const D01A = remise('d01a', 'R-01', '20/07/2026', '20/10/2026', INDETECTABLE);
export const D01B = remise('d01b', 'R-01', '25/10/2026', '25/01/2027', INDETECTABLE);
export const N01A = naissance('n01a', 'ACC-R01A', '10/06/2025', 'R-01', NVP, 'Prophylaxie achevée');
export const N01B = naissance('n01b', 'ACC-R01B', '27/11/2026', 'R-01', NVP, 'Prophylaxie en cours');
export const E01F = examen('e01f', 'Enfant de R-01', '10/12/2026', '12/12/2026', FINAL, 'Arrêtée après sérologie finale négative', NEGATIF, { arret: '01/08/2026' });
// PCR de 9 mois pour un enfant de la mère : ni l'aîné (18 mois) ni le nouveau-né n'ont cet âge.
export const E01X = examen('e01x', 'Enfant de R-01', '01/12/2026', '', PCR2, CTX_OUI, 'En attente résultat labo');

// R-03 : ancien dossier « Transférée », nouvelle grossesse à terme le 20/12/2026.
export const M03A = mere('m03a', 'R-03', '01/03/2025', '01/08/2025', 'Transférée');
export const M03B = mere('m03b', 'R-03', '02/11/2026', '20/12/2026', 'Suivi prénatal actif');
export const D03 = remise('d03', 'R-03', '02/11/2026', '02/12/2026', SANS_PRELEVEMENT);

// R-04 : déjà sous ARV à l'inclusion, dernier résultat de juin (plus de 3 mois avant l'inclusion).
export const M04 = mere('m04', 'R-04', '15/10/2026', '15/03/2027', 'Sous ARV stabilisée');
export const D04A = remise('d04a', 'R-04', '10/06/2026', '10/09/2026', INDETECTABLE);
export const D04B = remise('d04b', 'R-04', '15/10/2026', '15/01/2027', SANS_PRELEVEMENT);

// R-05 : PCR à la naissance seulement ; l'aîné est transféré.
export const M05 = mere('m05', 'R-05', '01/06/2026', '01/10/2026', ACCOUCHEE);
export const D05 = remise('d05', 'R-05', '01/09/2026', '01/03/2027', SUPPRIMEE);
export const N05 = naissance('n05', 'ACC-R05', '05/10/2026', 'R-05', NVP, 'Prophylaxie achevée');
export const N05T = naissance('n05t', 'ACC-R05T', '03/05/2025', 'R-05', NVP, 'Prophylaxie achevée');
export const E05B = examen('e05b', 'ACC-R05', '05/10/2026', '12/10/2026', PCR_NAISSANCE, 'Non applicable', NEGATIF);
export const E05T = examen('e05t', 'ACC-R05T', '10/03/2026', '10/03/2026', PCR2, CTX_OUI, 'Enfant transféré');

// R-06 : PCR datée avant la naissance (01/10 au lieu du 01/12).
export const M06 = mere('m06', 'R-06', '01/07/2026', '25/10/2026', ACCOUCHEE);
export const D06 = remise('d06', 'R-06', '01/07/2026', '01/01/2027', SUPPRIMEE);
export const N06 = naissance('n06', 'ACC-R06', '20/10/2026', 'R-06', NVP, 'Prophylaxie en cours');
export const E06 = examen('e06', 'ACC-R06', '01/10/2026', '15/10/2026', PCR1, CTX_OUI, NEGATIF);

// R-09 : nouveau-né de 2 jours sans prophylaxie ; l'aîné de 25 mois, nourri au sein, n'a jamais eu son test final.
export const M09 = mere('m09', 'R-09', '20/09/2026', '15/12/2026', ACCOUCHEE);
export const D09 = remise('d09', 'R-09', '20/09/2026', '20/12/2026', SANS_PRELEVEMENT);
export const N09 = naissance('n09', 'ACC-R09', '11/12/2026', 'R-09', AUCUNE, 'Prophylaxie non administrée');
export const N09G = naissance('n09g', 'ACC-R09G', '01/11/2024', 'R-09', NVP, 'Prophylaxie achevée');
export const E09G = examen('e09g', 'ACC-R09G', '13/12/2024', '27/12/2024', PCR1, CTX_OUI, NEGATIF);

// R-10 : cotrimoxazole « à débuter » à 6 semaines, nouveau-né mis sous prophylaxie puis référé ; l'aîné a un test
// final négatif pendant l'allaitement (aucune date d'arrêt notée).
export const M10 = mere('m10', 'R-10', '01/07/2026', '20/10/2026', ACCOUCHEE);
export const D10 = remise('d10', 'R-10', '01/07/2026', '01/01/2027', INDETECTABLE);
export const N10 = naissance('n10', 'ACC-R10', '15/10/2026', 'R-10', 'Bithérapie AZT + NVP 6 à 12 semaines', 'Référé pédiatrie');
export const N10H = naissance('n10h', 'ACC-R10H', '10/04/2025', 'R-10', NVP, 'Prophylaxie achevée');
export const E10 = examen('e10', 'Enfant de R-10', '26/11/2026', '05/12/2026', PCR1, 'Non — à débuter', NEGATIF);
export const E10H1 = examen('e10h1', 'ACC-R10H', '22/05/2025', '05/06/2025', PCR1, CTX_OUI, NEGATIF);
export const E10H2 = examen('e10h2', 'ACC-R10H', '15/10/2026', '25/10/2026', FINAL, CTX_OUI, NEGATIF);

// R-11 : décès néonatal et mère qui ne revient plus ; l'aîné est décédé.
export const M11 = mere('m11', 'R-11', '01/08/2026', '10/11/2026', ACCOUCHEE);
export const D11 = remise('d11', 'R-11', '01/08/2026', '01/11/2026', SANS_PRELEVEMENT);
export const N11 = naissance('n11', 'ACC-R11', '05/11/2026', 'R-11', AUCUNE, 'Décès néonatal');
export const N11D = naissance('n11d', 'ACC-R11D', '20/04/2025', 'R-11', NVP, 'Prophylaxie achevée');
export const E11D = examen('e11d', 'ACC-R11D', '01/03/2026', '01/03/2026', PCR2, CTX_OUI, 'Enfant décédé');

// R-14 : aîné positif à 6 semaines (confirmé, sous ARV) ; cadet positif en octobre, confirmé positif en novembre.
export const M14 = mere('m14', 'R-14', '10/05/2026', '05/09/2026', ACCOUCHEE);
export const D14 = remise('d14', 'R-14', '10/08/2026', '10/02/2027', SUPPRIMEE);
export const N14K = naissance('n14k', 'ACC-R14K', '15/05/2025', 'R-14', NVP, 'Prophylaxie achevée');
export const N14 = naissance('n14', 'ACC-R14', '01/09/2026', 'R-14', NVP, 'Prophylaxie achevée');
export const E14K1 = examen('e14k1', 'ACC-R14K', '30/06/2025', '10/07/2025', PCR1, CTX_OUI, 'Positif — ARV pédiatrique à débuter');
export const E14K2 = examen('e14k2', 'ACC-R14K', '10/07/2025', '20/07/2025', CONFIRMATION, CTX_OUI, 'Positif — Mis sous ARV pédiatrique');
export const E14A = examen('e14a', 'ACC-R14', '20/10/2026', '30/10/2026', PCR1, CTX_OUI, 'Positif — ARV pédiatrique à débuter');
export const E14B = examen('e14b', 'ACC-R14', '05/11/2026', '15/11/2026', CONFIRMATION, CTX_OUI, 'Positif — Mis sous ARV pédiatrique');

// R-17 : la même grossesse saisie deux fois en octobre.
export const M17A = mere('m17a', 'R-17', '05/10/2026', '01/04/2027', 'Suivi prénatal actif');
export const M17B = mere('m17b', 'R-17', '20/10/2026', '03/04/2027', 'Sous ARV stabilisée');
export const D17 = remise('d17', 'R-17', '05/10/2026', '05/01/2027', INDETECTABLE);

// R-18 : vient à ses rendez-vous ; charge virale élevée puis prélèvement sans résultat depuis 73 jours.
export const M18 = mere('m18', 'R-18', '01/08/2026', '10/01/2027', 'Sous ARV stabilisée');
export const D18A = remise('d18a', 'R-18', '01/08/2026', '01/10/2026', 'Élevée (>= 1000 copies/mL)');
export const D18B = remise('d18b', 'R-18', '01/10/2026', '01/01/2027', 'En attente laboratoire');

// R-19 : « À relancer », fiche modifiée hier ; renouvellement du 01/10 et suivi du 15/11 manqués.
export const M19 = mere('m19', 'R-19', '01/09/2026', '20/02/2027', 'À relancer', '2026-12-12T15:00:00.000Z');
export const D19 = remise('d19', 'R-19', '01/09/2026', '01/10/2026', SANS_PRELEVEMENT);
export const V19: Fiche = {
  ...technique('v19'),
  code_visite: 'OBS-v19',
  date_visite: '15/10/2026',
  prochaine_visite: '15/11/2026',
  dossier_concerne: 'R-19 — Couple',
  type_accompagnement: 'Visite à domicile autorisée',
  intervenante_nom: 'Mère-mentor A.',
  quantite: 1,
  prix_unitaire: 0,
  montant_total: 0,
  montant_verse: 0,
  reste_a_payer: 0,
  statut: 'Rétention active',
  observations: '',
};

// R-20 : jumeaux d'octobre, une PCR qui ne porte que le code de la mère ; l'aîné a un test final positif à 18 mois.
export const M20 = mere('m20', 'R-20', '01/07/2026', '01/11/2026', ACCOUCHEE);
export const D20 = remise('d20', 'R-20', '01/07/2026', '01/01/2027', SUPPRIMEE);
export const N20A = naissance('n20a', 'ACC-R20A', '25/10/2026', 'R-20', NVP, 'Prophylaxie initiée < 6 h');
export const N20B = naissance('n20b', 'ACC-R20B', '25/10/2026', 'R-20', NVP, 'Prophylaxie initiée < 6 h');
export const N20P = naissance('n20p', 'ACC-R20P', '01/05/2025', 'R-20', NVP, 'Prophylaxie achevée');
export const E20 = examen('e20', 'Enfant de R-20', '05/12/2026', '', PCR1, CTX_OUI, 'En attente résultat labo');
export const E20P = examen('e20p', 'Enfant de R-20', '05/11/2026', '12/11/2026', FINAL, CTX_OUI, 'Positif — ARV pédiatrique à débuter');

export const CLINIQUE: TablesModules = {
  dossiers_meres_ptme: [M01, M03A, M03B, M04, M05, M06, M09, M10, M11, M14, M17A, M17B, M18, M19, M20],
  suivi_arv_grossesse: [D01A, D01B, D03, D04A, D04B, D05, D06, D09, D10, D11, D14, D17, D18A, D18B, D19, D20],
  accouchement_prophylaxie: [N01A, N01B, N05, N05T, N06, N09, N09G, N10, N10H, N11, N11D, N14K, N14, N20A, N20B, N20P],
  depistage_pcr_nourrisson: [E01F, E01X, E05B, E05T, E06, E09G, E10, E10H1, E10H2, E11D, E14K1, E14K2, E14A, E14B, E20, E20P],
  observance_visites_communaute: [V19],
};
