// Petite cohorte écrite à la main : une douzaine de fiches liées sur les cinq modules, « aujourd'hui » = 13/12/2026.
// Les chiffres attendus par les tests sont comptés à la main sur ce tableau, pas par le code testé.
import type { Fiche, TablesModules } from './liens';

let n = 0;
function fiche(valeurs: Record<string, unknown>, technique: Record<string, unknown> = {}): Fiche {
  n++;
  return { id: `f-${n}`, est_exemple: false, est_formation: false, modifie_le: '2026-11-01T08:00:00.000Z', ...valeurs, ...technique };
}

// Dossiers mères.
export const M1 = fiche({ code_patiente: 'PTME-2026-101', date_inclusion: '05/11/2026', terme_prevu: '20/12/2026', statut: 'Suivi prénatal actif' });
export const M2 = fiche({ code_patiente: 'PTME-2026-102', date_inclusion: '10/11/2026', terme_prevu: '01/12/2026', statut: 'Sous ARV stabilisée' });
export const M3 = fiche(
  { code_patiente: 'PTME-2026-103', date_inclusion: '20/10/2026', terme_prevu: '25/11/2026', statut: 'À relancer' },
  { modifie_le: '2026-12-03T10:00:00.000Z' },
);
export const M4 = fiche({ code_patiente: 'PTME-2026-104', date_inclusion: '15/11/2026', terme_prevu: '30/12/2026', statut: 'Suivi prénatal actif' });
export const M5 = fiche({ code_patiente: 'PTME-2026-105', date_inclusion: '02/09/2026', terme_prevu: '10/12/2026', statut: 'Transférée' });
export const M7 = fiche({ code_patiente: 'PTME-2026-107', date_inclusion: '01/06/2026', terme_prevu: '15/10/2026', statut: 'Accouchée — Suivi postnatal' });
export const M11 = fiche({ code_patiente: 'PTME-2026-111', date_inclusion: '01/03/2026', terme_prevu: '01/09/2026', statut: 'Accouchée — Suivi postnatal' });
export const MEX = fiche(
  { code_patiente: 'PTME-2026-001', date_inclusion: '10/11/2026', terme_prevu: '18/12/2026', statut: 'À relancer' },
  { est_exemple: true, modifie_le: undefined },
);
export const MFORM = fiche({ code_patiente: 'PTME-2026-900', date_inclusion: '12/11/2026', terme_prevu: '14/12/2026', statut: 'À relancer' }, { est_formation: true });

// Dispensations ARV.
export const D1 = fiche({ code_dispensation: 'SUI-1', dossier_patiente: 'PTME-2026-101 — Patiente A.', date_dispensation: '06/11/2026', prochain_rdv_arv: '06/12/2026', charge_virale_resultat: 'En attente laboratoire' });
export const D2 = fiche({ code_dispensation: 'SUI-2', dossier_patiente: 'PTME-2026-102 — Patiente B.', date_dispensation: '11/11/2026', prochain_rdv_arv: '11/01/2027', charge_virale_resultat: 'Élevée (>= 1000 copies/mL)' });
export const D2A = fiche({ code_dispensation: 'SUI-2A', dossier_patiente: 'PTME-2026-102', date_dispensation: '01/09/2026', prochain_rdv_arv: '01/10/2026', charge_virale_resultat: 'Indétectable (< 50 copies/mL)' });
export const D3 = fiche({ code_dispensation: 'SUI-3', dossier_patiente: 'ptme-2026-103 (relance)', date_dispensation: '22/10/2026', prochain_rdv_arv: '22/11/2026', charge_virale_resultat: 'Supprimée (< 1000 copies/mL)' });
export const D5 = fiche({ code_dispensation: 'SUI-5', dossier_patiente: 'PTME-2026-105', date_dispensation: '01/11/2026', prochain_rdv_arv: '01/12/2026', charge_virale_resultat: 'Indétectable (< 50 copies/mL)' });
export const D9 = fiche({ code_dispensation: 'SUI-9', dossier_patiente: 'PTME-2026-999 — inconnue', date_dispensation: '01/11/2026', prochain_rdv_arv: '15/11/2026', charge_virale_resultat: 'Indétectable (< 50 copies/mL)' });

// Accouchements.
export const B2 = fiche({ code_naissance: 'ACC-2026-0002', date_accouchement: '28/10/2026', dossier_mere: 'PTME-2026-102 — Patiente B.', statut: 'Prophylaxie en cours' });
export const B6 = fiche({ code_naissance: 'ACC-2026-0006', date_accouchement: '15/11/2026', dossier_mere: 'PTME-2025-050 — ancienne cohorte', statut: 'Prophylaxie initiée < 6 h' });
export const B7 = fiche({ code_naissance: 'ACC-2026-0007', date_accouchement: '20/10/2026', dossier_mere: 'PTME-2026-107 — Patiente C.', statut: 'Référé pédiatrie' });
export const B8 = fiche({ code_naissance: 'ACC-2025-0008', date_accouchement: '10/05/2025', dossier_mere: 'PTME-2025-008', statut: 'Prophylaxie achevée' });
export const B11 = fiche({ code_naissance: 'ACC-2026-0011', date_accouchement: '01/10/2026', dossier_mere: 'PTME-2026-111', statut: 'Prophylaxie achevée' });

// Examens du nourrisson.
export const E2 = fiche({ code_examen: 'DEP-2', identifiant_nourrisson: 'Enfant de PTME-2026-102 (6 sem.)', date_prelevement: '10/12/2026', type_test_pcr: 'PCR 1 précoce (6 semaines)', statut: 'En attente résultat labo' });
export const E8 = fiche({ code_examen: 'DEP-8', identifiant_nourrisson: 'ACC-2025-0008', date_prelevement: '25/06/2025', type_test_pcr: 'PCR 1 précoce (6 semaines)', statut: 'Négatif — Non infecté' });
export const E8S = fiche({ code_examen: 'DEP-8S', identifiant_nourrisson: 'Enfant de ACC-2025-0008 (18 mois)', date_prelevement: '12/11/2026', type_test_pcr: 'Sérologie finale (18 mois — Sortie cohorte)', statut: 'Sorti indemne à 18 mois' });
export const E11 = fiche({ code_examen: 'DEP-11', identifiant_nourrisson: 'Enfant de PTME-2026-111 (6 sem.)', date_prelevement: '12/11/2026', type_test_pcr: 'PCR 1 précoce (6 semaines)', statut: 'Positif — Mis sous ARV pédiatrique' });
export const E12 = fiche({ code_examen: 'DEP-12', identifiant_nourrisson: 'Enfant de PTME-2026-111', date_prelevement: '01/11/2026', type_test_pcr: 'PCR de confirmation immédiate', statut: 'En attente résultat labo' });
export const EEX = fiche(
  { code_examen: 'DEP-EX', identifiant_nourrisson: 'Enfant de PTME-2026-101', date_prelevement: '05/11/2026', type_test_pcr: 'PCR 1 précoce (6 semaines)', statut: 'Positif — Mis sous ARV pédiatrique' },
  { est_exemple: true },
);

// Visites d'accompagnement.
export const V1 = fiche({ code_visite: 'OBS-1', dossier_concerne: 'PTME-2026-101 — Patiente A.', date_visite: '01/11/2026', prochaine_visite: '01/12/2026', statut: 'Rétention active' });
export const V1B = fiche({ code_visite: 'OBS-1B', dossier_concerne: 'PTME-2026-101', date_visite: '20/11/2026', prochaine_visite: '20/12/2026', statut: 'Rétention active' });
export const V3 = fiche({ code_visite: 'OBS-3', dossier_concerne: 'PTME-2026-103 & bébé', date_visite: '15/10/2026', prochaine_visite: '15/11/2026', statut: 'RDV reprogrammé' });
export const V5 = fiche({ code_visite: 'OBS-5', dossier_concerne: 'PTME-2026-105', date_visite: '01/10/2026', prochaine_visite: '01/11/2026', statut: 'Rétention active' });
export const V11 = fiche({ code_visite: 'OBS-11', dossier_concerne: 'PTME-2026-111 — Couple', date_visite: '01/11/2026', prochaine_visite: '01/12/2026', statut: 'Clôture positive 18 mois' });

export const COHORTE: TablesModules = {
  dossiers_meres_ptme: [M1, M2, M3, M4, M5, M7, M11, MEX, MFORM],
  suivi_arv_grossesse: [D1, D2, D2A, D3, D5, D9],
  accouchement_prophylaxie: [B2, B6, B7, B8, B11],
  depistage_pcr_nourrisson: [E2, E8, E8S, E11, E12, EEX],
  observance_visites_communaute: [V1, V1B, V3, V5, V11],
};
