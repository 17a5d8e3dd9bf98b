import { describe, expect, it } from 'vitest';
import { numeroJour } from './jours';
import { compterAnomalies, controlerQualite } from './qualite';
import { COHORTE } from './cohorte.fixture';

const AUJOURDHUI = numeroJour('13/12/2026')!;

const TABLES = {
  dossiers_meres_ptme: [
    { id: 'm1', code_patiente: 'X-1', date_inclusion: '01/11/2026', terme_prevu: '01/02/2027', statut: 'Suivi prénatal actif' },
    // Même N° cohorte, encore ouvert : deux grossesses en cours et un code en double.
    { id: 'm2', code_patiente: 'x-1 ', date_inclusion: '05/11/2026', terme_prevu: '10/03/2027', statut: 'À relancer' },
    // Même N° mais accouchée : code en double seulement.
    { id: 'm3', code_patiente: 'X-2', date_inclusion: '01/01/2026', terme_prevu: '01/06/2026', statut: 'Accouchée — Suivi postnatal' },
    { id: 'm4', code_patiente: 'X-2', date_inclusion: '01/01/2027', terme_prevu: '01/06/2027', statut: 'Suivi prénatal actif' },
  ],
  suivi_arv_grossesse: [
    // Inclusion à venir est impossible : date future ; le prochain rendez-vous futur est normal.
    { id: 'd1', code_dispensation: 'SUI-1', dossier_patiente: 'X-1', date_dispensation: '20/12/2026', prochain_rdv_arv: '20/01/2027' },
  ],
  accouchement_prophylaxie: [
    { id: 'n1', code_naissance: 'J1', dossier_mere: 'X-1', date_accouchement: '02/10/2026' },
    { id: 'n2', code_naissance: 'J2', dossier_mere: 'X-1', date_accouchement: '02/10/2026' },
    { id: 'n3', code_naissance: 'N-3', dossier_mere: 'Y-9 — inconnue', date_accouchement: '31/02/2026' },
  ],
  depistage_pcr_nourrisson: [
    // Jumeaux désignés par la mère seule ; mère sans naissance avant le prélèvement ; résultat attendu sans date de rendu.
    { id: 'e1', code_examen: 'DEP-1', identifiant_nourrisson: 'Enfant de X-1', date_prelevement: '12/11/2026', date_resultat: '', statut: 'En attente résultat labo' },
    { id: 'e2', code_examen: 'DEP-2', identifiant_nourrisson: 'X-2', date_prelevement: '12/11/2026', date_resultat: '20/11/2026' },
    { id: 'e3', code_examen: 'DEP-3', identifiant_nourrisson: 'J1', date_prelevement: '12/11/2026', date_resultat: '' },
    // Par N° accouchement, mais prélevé avant la naissance ; PCR de 9 mois d'enfants de 41 jours ; date de naissance
    // notée qui ne correspond à aucun enfant de la mère.
    { id: 'e4', code_examen: 'DEP-4', identifiant_nourrisson: 'J1', date_prelevement: '01/09/2026', type_test_pcr: 'PCR 1 précoce (6 semaines)' },
    { id: 'e5', code_examen: 'DEP-5', identifiant_nourrisson: 'Enfant de X-1', date_prelevement: '12/11/2026', type_test_pcr: 'PCR 2 contrôle (9 mois)' },
    { id: 'e6', code_examen: 'DEP-6', identifiant_nourrisson: 'X-1', date_prelevement: '12/11/2026', date_naissance_enfant: '05/05/2025', type_test_pcr: 'Sérologie finale (18 mois — Sortie cohorte)' },
  ],
};

describe('qualité des données', () => {
  it('liste chaque fiche en cause, par type, avec ce qui ne va pas', () => {
    const anomalies = controlerQualite(TABLES, AUJOURDHUI);
    expect(anomalies.map((a) => [a.type, a.fiche.id, a.detail])).toEqual([
      ['date_illisible', 'n3', 'Date de naissance : « 31/02/2026 »'],
      ['date_future', 'm4', "Date d'inclusion : 01/01/2027"],
      ['date_future', 'd1', 'Date remise ARV : 20/12/2026'],
      ['lien_non_reconnu', 'n3', '« Y-9 — inconnue » ne correspond à aucun dossier'],
      ['examen_sans_naissance', 'e1', '« Enfant de X-1 » : plusieurs naissances le même jour (jumeaux) : indiquer le N° accouchement'],
      ['examen_sans_naissance', 'e2', '« X-2 » : la mère n’a aucune naissance datée avant le prélèvement'],
      [
        'examen_sans_naissance',
        'e5',
        '« Enfant de X-1 » : aucun enfant de la mère n’a l’âge de cette étape au prélèvement : indiquer le N° accouchement ou la date de naissance de l’enfant',
      ],
      ['examen_sans_naissance', 'e6', '« X-1 » : aucune naissance de la mère à la date de naissance notée sur l’examen'],
      ['prelevement_avant_naissance', 'e4', "Prélevé le 01/09/2026, enfant né le 02/10/2026 : l'examen ne compte pas"],
      // Plusieurs dossiers d'un même N° cohorte sont des grossesses : pas de « N° en double » pour les mères.
      ['grossesses_ouvertes', 'm1', 'X-1 : 2 dossiers ouverts (termes 01/02/2027, 10/03/2027)'],
      ['grossesses_ouvertes', 'm2', 'X-1 : 2 dossiers ouverts (termes 01/02/2027, 10/03/2027)'],
    ]);
  });

  it('la petite cohorte : ses liens non reconnus, sans fausse alerte sur les fiches d’exemple ou de formation', () => {
    const n = compterAnomalies(controlerQualite(COHORTE, AUJOURDHUI));
    // D9 (PTME-2026-999), B6 (PTME-2025-050) et B8 (PTME-2025-008) ; l'examen d'exemple (mère sans naissance) n'y est pas.
    expect(n).toEqual({ date_illisible: 0, date_future: 0, lien_non_reconnu: 3, examen_sans_naissance: 0, prelevement_avant_naissance: 0, code_en_double: 0, grossesses_ouvertes: 0 });
    expect(compterAnomalies(controlerQualite(COHORTE, AUJOURDHUI, { inclureExemples: true })).examen_sans_naissance).toBe(1);
  });
});
