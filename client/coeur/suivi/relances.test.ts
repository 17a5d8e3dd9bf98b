import { describe, expect, it } from 'vitest';
import { codeDuLien, construireBase } from './liens';
import { numeroJour } from './jours';
import { calculerRelances, compterParMotif } from './relances';
import { B6, B7, B8, COHORTE, D1, D2, D3, D9, E12, M1, M3, MEX, V3 } from './cohorte.fixture';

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
  it('donne, dans l’ordre des retards, chaque motif avec son code, ses jours de retard et la fiche à ouvrir', () => {
    const { lignes } = calculerRelances(COHORTE, AUJOURDHUI);
    expect(lignes.map((l) => [l.motif, l.code, l.joursRetard, l.fiche.id])).toEqual([
      ['charge_virale', 'PTME-2026-102', 32, id(D2)],
      ['arv', 'PTME-2026-999', 28, id(D9)],
      ['psychosocial', 'PTME-2026-103', 28, id(V3)],
      ['arv', 'PTME-2026-103', 21, id(D3)],
      ['accouchement', 'PTME-2026-103', 18, id(M3)],
      ['pcr', 'ACC-2026-0007 (PTME-2026-107)', 12, id(B7)],
      ['laboratoire', 'PTME-2026-111', 12, id(E12)],
      ['a_relancer', 'PTME-2026-103', 10, id(M3)],
      ['arv', 'PTME-2026-101', 7, id(D1)],
      ['laboratoire', 'PTME-2026-101', 7, id(D1)],
      ['accouchement', 'PTME-2026-101', -7, id(M1)],
    ]);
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
    expect(lignes.find((l) => l.motif === 'pcr')?.raison).toBe('Né le 20/10/2026 : 6 semaines atteintes le 01/12/2026, aucune PCR enregistrée');
  });

  it('compte chaque motif (fiches de formation jamais, exemples seulement sur demande)', () => {
    const sans = compterParMotif(calculerRelances(COHORTE, AUJOURDHUI).lignes);
    expect(sans).toEqual({ arv: 3, psychosocial: 1, accouchement: 2, pcr: 1, laboratoire: 2, charge_virale: 1, a_relancer: 1 });
    const avec = calculerRelances(COHORTE, AUJOURDHUI, { inclureExemples: true }).lignes;
    const exemple = avec.filter((l) => l.fiche.id === id(MEX));
    expect(exemple.map((l) => [l.motif, l.joursRetard])).toEqual([
      ['accouchement', -5],
      ['a_relancer', null],
    ]);
    expect(avec).toHaveLength(13);
    expect(avec[avec.length - 1].motif).toBe('a_relancer');
    expect(avec.some((l) => l.code === 'PTME-2026-900')).toBe(false);
  });

  it('échéances au jour près : le jour même n’est pas en retard, le lendemain oui', () => {
    const tables = {
      suivi_arv_grossesse: [{ id: 'd', dossier_patiente: 'X-1', date_dispensation: '01/12/2026', prochain_rdv_arv: '13/12/2026', charge_virale_resultat: 'Indétectable (< 50 copies/mL)' }],
      depistage_pcr_nourrisson: [{ id: 'e', identifiant_nourrisson: 'X-1', date_prelevement: '13/11/2026', type_test_pcr: 'PCR 1 précoce (6 semaines)', statut: 'En attente résultat labo' }],
      accouchement_prophylaxie: [{ id: 'n', code_naissance: 'N-1', dossier_mere: 'X-1', date_accouchement: '01/11/2026' }],
    };
    // Le 13/12 : rendez-vous du jour, prélèvement de 30 jours pile, 6 semaines atteintes pile (01/11 + 42 = 13/12).
    const jour = calculerRelances(tables, AUJOURDHUI).lignes;
    expect(jour.map((l) => [l.motif, l.joursRetard])).toEqual([['pcr', 0]]);
    const lendemain = calculerRelances(tables, AUJOURDHUI + 1).lignes;
    expect(lendemain.map((l) => [l.motif, l.joursRetard]).sort()).toEqual([
      ['arv', 1],
      ['laboratoire', 1],
      ['pcr', 1],
    ]);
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
