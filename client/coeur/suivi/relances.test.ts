import { describe, expect, it } from 'vitest';
import { codeDuLien, construireBase } from './liens';
import { numeroJour } from './jours';
import { calculerRelances, compterParMotif, compterParNiveau, niveauRelance } from './relances';
import { B11, B2, B6, B7, B8, COHORTE, D1, D2, D3, D9, E11, E12, M1, M11, M3, M4, M7, MEX, V3 } from './cohorte.fixture';

const AUJOURDHUI = numeroJour('13/12/2026')!;
const id = (f: { id?: unknown }) => String(f.id);

describe('règle de correspondance des codes', () => {
  it.each([
    ['PTME-2026-001 — Patiente M.N.', 'PTME-2026-001'],
    ['  ptme-2026-003 (relance)', 'PTME-2026-003'],
    ['Enfant de PTME-2026-004 (6 sem.)', 'PTME-2026-004'],
    ['enfant de ACC-2025-0008', 'ACC-2025-0008'],
    ['PTME-2026-003 — Patiente L.D. & bébé', 'PTME-2026-003'],
    ['PTME-2026-003,suite', 'PTME-2026-003'],
    ['', ''],
  ])('« %s » → « %s »', (texte, attendu) => {
    expect(codeDuLien(texte)).toBe(attendu);
  });

  it('coupe le code exactement là où la règle écrite en expressions le coupe, pour chaque caractère', () => {
    // La règle telle qu'écrite : blancs retirés, « Enfant de » retiré, premier mot jusqu'à \s — ( ) , ;
    const regle = (t: string) => {
      const u = t.trim().replace(/^enfant\s+de\s+/iu, '');
      const fin = u.search(/[\s—(),;]/u);
      return (fin < 0 ? u : u.slice(0, fin)).toUpperCase();
    };
    const ecarts: string[] = [];
    for (let c = 0; c <= 0xffff; c++) {
      const x = String.fromCharCode(c);
      for (const t of [`ab${x}cd`, `${x}ab`, `Enfant${x}de${x}ab${x}`, `e${x}`]) if (codeDuLien(t) !== regle(t)) ecarts.push(`U+${c.toString(16)} dans ${JSON.stringify(t)}`);
    }
    expect(ecarts).toEqual([]);
  });

  it('montre les liens non reconnus au lieu de deviner, et suit un examen vers sa naissance par le N° accouchement', () => {
    const base = construireBase(COHORTE);
    expect(base.nonReconnus.map((l) => [l.moduleId, l.id]).sort()).toEqual(
      [
        ['module2', id(D9)],
        ['module3', id(B6)],
        ['module3', id(B8)],
      ].sort(),
    );
    expect(base.nonReconnus.find((l) => l.id === id(D9))?.texte).toBe('PTME-2026-999 — inconnue');
  });
});

describe('liste de relances du 13/12/2026', () => {
  it('donne, dans l’ordre des retards, chaque motif avec son code, ses jours de retard, son niveau et la fiche à ouvrir', () => {
    const { lignes } = calculerRelances(COHORTE, AUJOURDHUI);
    // Comptés à la main : ARV dus au plus tard 7 jours après l'inclusion (01/03 + 7 = 08/03 → 280 j ; 01/06 + 7 → 188 j ;
    // 15/11 + 7 → 21 j) ; PCR 1 de l'enfant né le 20/10 due le 01/12, en retard à partir du 15/12 (−2) ; l'enfant
    // positif du 12/11 n'a qu'un test de confirmation prélevé avant lui (31 j). L'enfant né le 20/10 (référé, aucune
    // prophylaxie notée) : due au plus tard le 23/10 (51 j). Cotrimoxazole dès 6 semaines, jamais noté : 01/10 + 42 =
    // 12/11 (31 j), 20/10 + 42 = 01/12 (12 j), 28/10 + 42 = 09/12 (4 j). « À relancer » compte depuis le suivi
    // psychosocial manqué du 15/11 (28 j), plus depuis la modification de la fiche. Seuls un rendez-vous ou un
    // renouvellement manqué passent « perdue de vue » : ARV non débutés, charge virale élevée, enfant positif restent
    // « en retard ».
    expect(lignes.map((l) => [l.motif, l.code, l.joursRetard, l.niveau, l.fiche.id])).toEqual([
      ['arv_non_debute', 'PTME-2026-111', 280, 'en_retard', id(M11)],
      ['arv_non_debute', 'PTME-2026-107', 188, 'en_retard', id(M7)],
      ['prophylaxie', 'ACC-2026-0007 (PTME-2026-107)', 51, 'en_retard', id(B7)],
      ['charge_virale', 'PTME-2026-102', 32, 'en_retard', id(D2)],
      ['positif_confirmation', 'ACC-2026-0011 (PTME-2026-111)', 31, 'en_retard', id(E11)],
      ['cotrimoxazole', 'ACC-2026-0011 (PTME-2026-111)', 31, 'en_retard', id(B11)],
      ['arv', 'PTME-2026-999', 28, 'perdue_de_vue', id(D9)],
      ['psychosocial', 'PTME-2026-103', 28, 'perdue_de_vue', id(V3)],
      ['a_relancer', 'PTME-2026-103', 28, 'perdue_de_vue', id(M3)],
      ['arv', 'PTME-2026-103', 21, 'en_retard', id(D3)],
      ['arv_non_debute', 'PTME-2026-104', 21, 'en_retard', id(M4)],
      ['accouchement', 'PTME-2026-103', 18, 'en_retard', id(M3)],
      ['cotrimoxazole', 'ACC-2026-0007 (PTME-2026-107)', 12, 'en_retard', id(B7)],
      ['laboratoire', 'PTME-2026-111', 12, 'en_retard', id(E12)],
      ['arv', 'PTME-2026-101', 7, 'en_retard', id(D1)],
      ['laboratoire', 'PTME-2026-101', 7, 'en_retard', id(D1)],
      ['cotrimoxazole', 'ACC-2026-0002 (PTME-2026-102)', 4, 'en_retard', id(B2)],
      ['pcr', 'ACC-2026-0007 (PTME-2026-107)', -2, 'a_faire', id(B7)],
      ['accouchement', 'PTME-2026-101', -7, 'a_faire', id(M1)],
    ]);
    expect(compterParNiveau(lignes)).toEqual({ perdue_de_vue: 3, en_retard: 14, a_faire: 2 });
    // Le seuil « perdue de vue » est un réglage : à 30 jours, les retards de 28 à 29 jours restent « en retard ».
    const seuil30 = calculerRelances(COHORTE, AUJOURDHUI, { seuilPerdueDeVue: 30 }).lignes;
    expect(compterParNiveau(seuil30)).toEqual({ perdue_de_vue: 0, en_retard: 17, a_faire: 2 });
  });

  it('marque la ligne dont le code ne mène à aucun dossier mère et écrit la raison en français', () => {
    const { lignes } = calculerRelances(COHORTE, AUJOURDHUI);
    const inconnue = lignes.find((l) => l.code === 'PTME-2026-999');
    expect(inconnue?.lienNonReconnu).toBe(true);
    expect(lignes.filter((l) => l.lienNonReconnu)).toHaveLength(1);
    expect(lignes.find((l) => l.motif === 'arv' && l.code === 'PTME-2026-103')?.raison).toBe(
      'Renouvellement ARV prévu le 22/11/2026 non fait (21 jours de retard)',
    );
    expect(lignes.find((l) => l.motif === 'accouchement' && l.code === 'PTME-2026-101')?.raison).toBe(
      'Accouchement attendu le 20/12/2026, dans 7 jours',
    );
    expect(lignes.find((l) => l.motif === 'pcr')?.raison).toBe('Né le 20/10/2026 : PCR 1 due le 01/12/2026, en retard à partir du 15/12/2026, aucune PCR enregistrée');
    expect(lignes.find((l) => l.motif === 'arv_non_debute' && l.code === 'PTME-2026-104')?.raison).toBe(
      "Incluse le 15/11/2026 : aucune remise d'ARV enregistrée (due au plus tard le 22/11/2026)",
    );
  });

  it('compte chaque motif (fiches de formation jamais, exemples seulement sur demande)', () => {
    const sans = compterParMotif(calculerRelances(COHORTE, AUJOURDHUI).lignes);
    expect(Object.fromEntries(Object.entries(sans).filter(([, n]) => n > 0))).toEqual({
      arv: 3,
      arv_non_debute: 3,
      psychosocial: 1,
      accouchement: 2,
      pcr: 1,
      positif_confirmation: 1,
      laboratoire: 2,
      charge_virale: 1,
      a_relancer: 1,
      prophylaxie: 1,
      cotrimoxazole: 3,
    });
    const avec = calculerRelances(COHORTE, AUJOURDHUI, { inclureExemples: true }).lignes;
    const exemple = avec.filter((l) => l.fiche.id === id(MEX));
    expect(exemple.map((l) => [l.motif, l.joursRetard])).toEqual([
      ['arv_non_debute', 26],
      ['accouchement', -5],
      ['a_relancer', null],
    ]);
    expect(avec).toHaveLength(22);
    expect(avec[avec.length - 1].motif).toBe('a_relancer');
    expect(avec.some((l) => l.code === 'PTME-2026-900')).toBe(false);
  });

  it('échéances au jour près : le jour même n’est pas en retard, le lendemain oui', () => {
    const tables = {
      dossiers_meres_ptme: [{ id: 'm', code_patiente: 'X-1', date_inclusion: '06/12/2026', terme_prevu: '01/11/2026', statut: 'Accouchée — Suivi postnatal' }],
      suivi_arv_grossesse: [{ id: 'd', dossier_patiente: 'X-1', date_dispensation: '01/12/2026', prochain_rdv_arv: '13/12/2026', charge_virale_resultat: 'Indétectable (< 50 copies/mL)' }],
      depistage_pcr_nourrisson: [{ id: 'e', identifiant_nourrisson: 'N-0', date_prelevement: '13/11/2026', type_test_pcr: 'PCR 1 précoce (6 semaines)', statut: 'En attente résultat labo' }],
      accouchement_prophylaxie: [
        { id: 'n', code_naissance: 'N-1', dossier_mere: 'X-1', date_accouchement: '18/10/2026', statut: 'Prophylaxie achevée' },
        { id: 'n0', code_naissance: 'N-0', dossier_mere: 'X-1', date_accouchement: '01/10/2026', statut: 'Prophylaxie achevée' },
      ],
    };
    // Le cotrimoxazole (dû dès 6 semaines, jamais noté ici) a ses propres cas ; il est laissé de côté.
    const calculer = (jour: number, t: typeof tables) => calculerRelances(t, jour).lignes.filter((l) => l.motif !== 'cotrimoxazole');
    // Le 13/12 : rendez-vous du jour, prélèvement de 30 jours pile, 56e jour de vie (18/10 + 56 = 13/12) : PCR due, pas
    // encore en retard ; l'enfant N-0 a son prélèvement.
    const jour = calculer(AUJOURDHUI, tables);
    expect(jour.map((l) => [l.motif, l.joursRetard, l.niveau])).toEqual([['pcr', 0, 'a_faire']]);
    const lendemain = calculer(AUJOURDHUI + 1, tables);
    expect(lendemain.map((l) => [l.motif, l.joursRetard, l.niveau]).sort()).toEqual([
      ['arv', 1, 'en_retard'],
      ['laboratoire', 1, 'en_retard'],
      ['pcr', 1, 'en_retard'],
    ]);
    // Inclusion le 06/12 : ARV dus au plus tard le 13/12, relancés dès le 14/12 si rien n'est remis.
    const sansDispensation = { ...tables, suivi_arv_grossesse: [] };
    expect(calculer(AUJOURDHUI, sansDispensation).filter((l) => l.motif === 'arv_non_debute')).toEqual([]);
    expect(calculer(AUJOURDHUI + 1, sansDispensation).filter((l) => l.motif === 'arv_non_debute').map((l) => l.joursRetard)).toEqual([1]);
  });

  it.each([
    [null, 28, 'a_faire'],
    [-3, 28, 'a_faire'],
    [0, 28, 'a_faire'],
    [1, 28, 'en_retard'],
    [27, 28, 'en_retard'],
    [28, 28, 'perdue_de_vue'],
    [28, 60, 'en_retard'],
    [60, 60, 'perdue_de_vue'],
  ] as const)('niveau : %s jour(s) de retard, seuil %s → %s', (retard, seuil, attendu) => {
    expect(niveauRelance(retard, seuil)).toBe(attendu);
  });

  it.each([
    ['arv', 'perdue_de_vue'],
    ['psychosocial', 'perdue_de_vue'],
    ['a_relancer', 'perdue_de_vue'],
    ['laboratoire', 'en_retard'],
    ['charge_virale_a_faire', 'en_retard'],
    ['pcr', 'en_retard'],
    ['arv_non_debute', 'en_retard'],
  ] as const)('niveau à 90 jours de retard, motif %s → %s (perdue de vue : rendez-vous manqué seulement)', (motif, attendu) => {
    expect(niveauRelance(90, 28, motif)).toBe(attendu);
  });

  it('charge virale : le dernier résultat connu compte, un prélèvement plus récent encore en attente ne l’efface pas', () => {
    const patiente = (id: string, date: string, cv: string) => ({ id, dossier_patiente: 'X-1', date_dispensation: date, prochain_rdv_arv: '01/01/2027', charge_virale_resultat: cv });
    const tables = {
      dossiers_meres_ptme: [{ id: 'm', code_patiente: 'X-1', terme_prevu: '01/06/2027', statut: 'Sous ARV stabilisée' }],
      suivi_arv_grossesse: [
        patiente('d1', '01/09/2026', 'Indétectable (< 50 copies/mL)'),
        patiente('d2', '01/10/2026', 'Élevée (>= 1000 copies/mL)'),
        patiente('d3', '01/12/2026', 'En attente laboratoire'),
      ],
    };
    expect(calculerRelances(tables, AUJOURDHUI).lignes.map((l) => [l.motif, l.fiche.id, l.joursRetard])).toEqual([['charge_virale', 'd2', 73]]);
    // Un résultat supprimé plus récent clôt la relance.
    const suivantes = { ...tables, suivi_arv_grossesse: [...tables.suivi_arv_grossesse, patiente('d4', '05/12/2026', 'Supprimée (< 1000 copies/mL)')] };
    expect(calculerRelances(suivantes, AUJOURDHUI).lignes).toEqual([]);
  });

  it('écarte et signale une fiche dont la date utile est impossible, sans planter', () => {
    const tables = {
      suivi_arv_grossesse: [{ id: 'd', dossier_patiente: 'X-1', date_dispensation: '31/02/2026', prochain_rdv_arv: '01/03/2026' }],
      dossiers_meres_ptme: [{ id: 'm', code_patiente: 'X-2', terme_prevu: '', statut: 'Suivi prénatal actif' }],
    };
    const r = calculerRelances(tables, AUJOURDHUI);
    expect(r.lignes).toEqual([]);
    expect(r.datesIllisibles.map((f) => f.id).sort()).toEqual(['d', 'm']);
  });
});
