import { describe, expect, it } from 'vitest';
import { calculerCascade, pourcentage, type Cascade, type CleEtape } from './cascade';
import { bornesPeriode, codePeriode, type Periode } from './periodes';
import { numeroJour } from './jours';
import { B11, B6, B8, COHORTE, E11, E8S, M1, M2, M4 } from './cohorte.fixture';

const NOVEMBRE: Periode = { type: 'mois', annee: 2026, mois: 11 };
const T4: Periode = { type: 'trimestre', annee: 2026, trimestre: 4 };

function chiffres(c: Cascade | null): Record<CleEtape, [number, number | null, number | null]> {
  if (!c) throw new Error('cascade absente');
  return Object.fromEntries(c.etapes.map((e) => [e.cle, [e.numerateur.length, e.denominateur?.length ?? null, pourcentage(e)]])) as never;
}

describe('cascade PTME', () => {
  it('novembre 2026 : chiffres comptés à la main sur la cohorte', () => {
    expect(chiffres(calculerCascade(COHORTE, NOVEMBRE))).toEqual({
      inscrites: [3, null, null],
      sous_arv: [2, 3, 67],
      cv_resultat: [1, 2, 50],
      cv_supprimee: [0, 1, 0],
      accouchements: [1, null, null],
      prophylaxie: [1, 1, 100],
      pcr_6_semaines: [1, 1, 100],
      pcr_positifs: [1, 1, 100],
      arv_pediatrique: [1, 1, 100],
      serologie_finale: [1, 1, 100],
      sortis_negatifs: [1, 1, 100],
    });
  });

  it('4e trimestre 2026 : chiffres comptés à la main sur la cohorte', () => {
    expect(chiffres(calculerCascade(COHORTE, T4))).toEqual({
      inscrites: [4, null, null],
      sous_arv: [3, 4, 75],
      cv_resultat: [2, 3, 67],
      cv_supprimee: [1, 2, 50],
      accouchements: [4, null, null],
      prophylaxie: [3, 4, 75],
      pcr_6_semaines: [2, 4, 50],
      pcr_positifs: [1, 2, 50],
      arv_pediatrique: [1, 1, 100],
      serologie_finale: [1, 1, 100],
      sortis_negatifs: [1, 1, 100],
    });
  });

  it('chaque chiffre renvoie aux fiches qui le fondent', () => {
    const c = calculerCascade(COHORTE, NOVEMBRE)!;
    const ids = (cle: CleEtape) => c.etapes.find((e) => e.cle === cle)!.numerateur.map((r) => `${r.moduleId}:${r.code}`);
    expect(ids('inscrites').sort()).toEqual([M1, M2, M4].map((m) => `module1:${String(m.code_patiente)}`).sort());
    expect(ids('accouchements')).toEqual([`module3:${String(B6.code_naissance)}`]);
    expect(ids('pcr_positifs')).toEqual([`module4:${String(E11.code_examen)}`]);
    expect(ids('sortis_negatifs')).toEqual([`module4:${String(E8S.code_examen)}`]);
    const denominateur = c.etapes.find((e) => e.cle === 'serologie_finale')!.denominateur!.map((r) => r.code);
    expect(denominateur).toEqual([String(B8.code_naissance)]);
    expect(c.etapes.find((e) => e.cle === 'pcr_6_semaines')!.denominateur!.map((r) => r.code)).toEqual([String(B11.code_naissance)]);
  });

  it('les exemples ne comptent que sur demande', () => {
    // L'exemple : une mère inscrite le 10/11 et un examen positif de son enfant le 05/11 (lié au dossier PTME-2026-101).
    const avec = chiffres(calculerCascade(COHORTE, NOVEMBRE, { inclureExemples: true }));
    expect(avec.inscrites[0]).toBe(4);
    expect(avec.pcr_6_semaines[0]).toBe(2);
    expect(avec.pcr_positifs.slice(0, 2)).toEqual([2, 2]);
  });

  it('périodes : bornes, écriture pour le district, refus d’une période impossible', () => {
    expect(bornesPeriode(NOVEMBRE)).toEqual({ debut: numeroJour('01/11/2026'), fin: numeroJour('30/11/2026') });
    expect(bornesPeriode(T4)).toEqual({ debut: numeroJour('01/10/2026'), fin: numeroJour('31/12/2026') });
    expect(bornesPeriode({ type: 'mois', annee: 2024, mois: 2 })).toEqual({ debut: numeroJour('01/02/2024'), fin: numeroJour('29/02/2024') });
    expect([codePeriode(NOVEMBRE), codePeriode({ type: 'mois', annee: 2026, mois: 12 }), codePeriode(T4)]).toEqual(['202611', '202612', '2026Q4']);
    expect(calculerCascade(COHORTE, { type: 'mois', annee: 2026, mois: 13 })).toBeNull();
    expect(calculerCascade(COHORTE, { type: 'trimestre', annee: 2026, trimestre: 0 })).toBeNull();
  });

  it('un dénominateur vide ne donne aucun pourcentage (jamais de division par zéro)', () => {
    const c = calculerCascade({}, NOVEMBRE)!;
    expect(c.etapes.every((e) => e.numerateur.length === 0 && pourcentage(e) === null)).toBe(true);
  });
});
