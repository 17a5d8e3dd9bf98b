import { describe, expect, it } from 'vitest';
import { calculerCascade, pourcentage, type Cascade, type CleEtape } from './cascade';
import { bornesPeriode, codePeriode, type Periode } from './periodes';
import { numeroJour } from './jours';
import { B11, B2, B6, B8, COHORTE, M1, M2, M4 } from './cohorte.fixture';
import type { Fiche, TablesModules } from './liens';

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
      // Le seul enfant né en novembre (15/11) n'a aucun test : 0 sur 1, jamais les tests d'enfants nés plus tôt.
      pcr_6_semaines: [0, 1, 0],
      // Le test final de 18 mois (12/11) est un résultat de test : il entre au dénominateur de la positivité.
      pcr_positifs: [1, 2, 50],
      arv_pediatrique: [1, 1, 100],
      serologie_finale: [1, 1, 100],
      sortis_negatifs: [1, 1, 100],
      enfants_decedes: [0, null, null],
      enfants_transferes: [0, null, null],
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
      // Nés au trimestre : 28/10 (prélevé le 10/12, résultat attendu : le prélèvement compte), 15/11, 20/10, 01/10 (12/11).
      pcr_6_semaines: [2, 4, 50],
      // Résultats rendus au trimestre : le positif et le test final ; les prélèvements en attente ne comptent pas.
      pcr_positifs: [1, 2, 50],
      arv_pediatrique: [1, 1, 100],
      serologie_finale: [1, 1, 100],
      sortis_negatifs: [1, 1, 100],
      enfants_decedes: [0, null, null],
      enfants_transferes: [0, null, null],
    });
  });

  it('chaque chiffre renvoie aux fiches qui le fondent (les étapes de l’enfant : la naissance)', () => {
    const c = calculerCascade(COHORTE, NOVEMBRE)!;
    const ids = (cle: CleEtape) => c.etapes.find((e) => e.cle === cle)!.numerateur.map((r) => `${r.moduleId}:${r.code}`);
    expect(ids('inscrites').sort()).toEqual([M1, M2, M4].map((m) => `module1:${String(m.code_patiente)}`).sort());
    expect(ids('accouchements')).toEqual([`module3:${String(B6.code_naissance)}`]);
    expect(ids('pcr_positifs')).toEqual([`module3:${String(B11.code_naissance)}`]);
    expect(ids('sortis_negatifs')).toEqual([`module3:${String(B8.code_naissance)}`]);
    expect(c.etapes.find((e) => e.cle === 'serologie_finale')!.denominateur!.map((r) => r.code)).toEqual([String(B8.code_naissance)]);
    expect(c.etapes.find((e) => e.cle === 'pcr_6_semaines')!.denominateur!.map((r) => r.code)).toEqual([String(B6.code_naissance)]);
    const t4 = calculerCascade(COHORTE, T4)!;
    expect(t4.etapes.find((e) => e.cle === 'pcr_6_semaines')!.numerateur.map((r) => r.code).sort()).toEqual([String(B11.code_naissance), String(B2.code_naissance)].sort());
  });

  it('les exemples ne comptent que sur demande', () => {
    // L'exemple : une mère inscrite le 10/11 et un examen positif « Enfant de PTME-2026-101 », mère sans naissance :
    // l'examen n'est rattaché à aucun enfant et n'entre dans aucun chiffre.
    const avec = chiffres(calculerCascade(COHORTE, NOVEMBRE, { inclureExemples: true }));
    expect(avec.inscrites[0]).toBe(4);
    expect(avec.pcr_6_semaines).toEqual([0, 1, 0]);
    expect(avec.pcr_positifs).toEqual([1, 2, 50]);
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

// Situations écrites pour les défauts reproduits : chaque chiffre attendu est compté à la main.
const naissance = (id: string, mere: string, date: string, statut = 'Prophylaxie achevée'): Fiche => ({ id, code_naissance: id, dossier_mere: mere, date_accouchement: date, statut });
const examen = (id: string, lien: string, date: string, type: string, statut: string): Fiche => ({ id, code_examen: id, identifiant_nourrisson: lien, date_prelevement: date, type_test_pcr: type, statut });
const PCR1 = 'PCR 1 précoce (6 semaines)';
const MERES = ['X-1', 'X-2', 'X-3', 'X-4'].map((c, i) => ({ id: `m${i}`, code_patiente: c, date_inclusion: '05/11/2026', terme_prevu: '01/12/2026', statut: 'Accouchée — Suivi postnatal' }));

const DEFAUTS: TablesModules = {
  dossiers_meres_ptme: MERES,
  suivi_arv_grossesse: [
    // X-1 : prélèvement en attente puis renouvellement sans prélèvement, aucun résultat rendu.
    { id: 'd1', dossier_patiente: 'X-1', date_dispensation: '06/11/2026', prochain_rdv_arv: '06/12/2026', charge_virale_resultat: 'En attente laboratoire' },
    { id: 'd1b', dossier_patiente: 'X-1', date_dispensation: '20/11/2026', prochain_rdv_arv: '20/12/2026', charge_virale_resultat: 'Pas de prélèvement à cette visite' },
    // X-2 : résultat élevé rendu, puis renouvellement sans prélèvement (champ vide) : le dernier résultat reste élevé.
    { id: 'd2', dossier_patiente: 'X-2', date_dispensation: '07/11/2026', prochain_rdv_arv: '07/12/2026', charge_virale_resultat: 'Élevée (>= 1000 copies/mL)' },
    { id: 'd2b', dossier_patiente: 'X-2', date_dispensation: '21/11/2026', prochain_rdv_arv: '21/12/2026', charge_virale_resultat: '' },
    // X-3 : supprimée.
    { id: 'd3', dossier_patiente: 'X-3', date_dispensation: '08/11/2026', prochain_rdv_arv: '08/12/2026', charge_virale_resultat: 'Supprimée (< 1000 copies/mL)' },
  ],
  accouchement_prophylaxie: [
    // Le seul enfant né en novembre, jamais testé.
    naissance('N-NOV', 'X-1', '10/11/2026'),
    // Trois aînés nés plus tôt, testés en novembre (l'ancien calcul donnait 3 sur 1 = 300 %).
    naissance('N-A', 'X-2', '20/09/2026'),
    naissance('N-B', 'X-3', '25/09/2026'),
    naissance('N-C', 'X-4', '28/09/2026'),
    // Jumeaux d'octobre : deux enfants.
    naissance('J1', 'X-4', '02/10/2026', 'Référé pédiatrie'),
    naissance('J2', 'X-4', '02/10/2026'),
    // Date impossible : hors des chiffres, montrée par le contrôle de qualité.
    naissance('N-IMP', 'X-2', '31/02/2026'),
  ],
  depistage_pcr_nourrisson: [
    examen('e-a', 'N-A', '03/11/2026', PCR1, 'Négatif — Non infecté'),
    examen('e-b', 'N-B', '06/11/2026', PCR1, 'Négatif — Non infecté'),
    // Positif sans mise sous ARV enregistrée.
    examen('e-c', 'N-C', '09/11/2026', PCR1, 'Positif — ARV pédiatrique à débuter'),
    // J1 testé deux fois en novembre : un enfant, compté une fois.
    examen('e-j1', 'J1', '12/11/2026', PCR1, 'Négatif — Non infecté'),
    examen('e-j1b', 'J1', '13/11/2026', 'PCR de confirmation immédiate', 'Négatif — Non infecté'),
    // J2 : prélevé, résultat encore attendu.
    examen('e-j2', 'J2', '14/11/2026', PCR1, 'En attente résultat labo'),
  ],
};

describe('cascade : défauts reproduits', () => {
  it('novembre 2026 : chiffres comptés à la main', () => {
    expect(chiffres(calculerCascade(DEFAUTS, NOVEMBRE))).toEqual({
      inscrites: [4, null, null],
      // X-4 n'a aucune remise d'ARV.
      sous_arv: [3, 4, 75],
      // X-1 n'a qu'un prélèvement en attente et une visite sans prélèvement : pas de résultat.
      cv_resultat: [2, 3, 67],
      // X-2 : l'élevée reste le dernier résultat malgré le renouvellement sans prélèvement.
      cv_supprimee: [1, 2, 50],
      accouchements: [1, null, null],
      prophylaxie: [1, 1, 100],
      // 0 sur 1, et non 300 %.
      pcr_6_semaines: [0, 1, 0],
      // Résultats rendus en novembre : N-A, N-B, N-C, J1 (deux tests, une fois) ; J2 attend son résultat.
      pcr_positifs: [1, 4, 25],
      // Le positif sans ARV enregistré : 0 %, et non 100 % par construction.
      arv_pediatrique: [0, 1, 0],
      serologie_finale: [0, 0, null],
      sortis_negatifs: [0, 0, null],
      enfants_decedes: [0, null, null],
      enfants_transferes: [0, null, null],
    });
  });

  it('septembre et octobre 2026 : dépistage précoce compté par enfant, jumeaux compris', () => {
    // Nés en septembre : N-A (20/09, testé le 03/11 ≤ 20/11), N-B (25/09, 06/11), N-C (28/09, 09/11) : 3 sur 3.
    expect(chiffres(calculerCascade(DEFAUTS, { type: 'mois', annee: 2026, mois: 9 })).pcr_6_semaines).toEqual([3, 3, 100]);
    // Nés en octobre : J1 et J2 (02/10), tous deux prélevés avant le 02/12 : 2 sur 2 ; prophylaxie : J2 seul.
    const octobre = chiffres(calculerCascade(DEFAUTS, { type: 'mois', annee: 2026, mois: 10 }));
    expect(octobre.accouchements).toEqual([2, null, null]);
    expect(octobre.prophylaxie).toEqual([1, 2, 50]);
    expect(octobre.pcr_6_semaines).toEqual([2, 2, 100]);
  });

  it('aucun numérateur ne sort de son dénominateur, quelle que soit la période', () => {
    const periodes: Periode[] = [
      ...Array.from({ length: 24 }, (_, i) => ({ type: 'mois' as const, annee: 2025 + Math.floor(i / 12), mois: (i % 12) + 1 })),
      ...[1, 2, 3, 4].map((t) => ({ type: 'trimestre' as const, annee: 2026, trimestre: t })),
    ];
    for (const tables of [COHORTE, DEFAUTS, genererCohorte(600)]) {
      for (const p of periodes) {
        for (const e of calculerCascade(tables, p)!.etapes) {
          if (!e.denominateur) continue;
          const base = new Set(e.denominateur.map((r) => `${r.moduleId}|${r.id}`));
          const hors = e.numerateur.filter((r) => !base.has(`${r.moduleId}|${r.id}`));
          expect(hors, `${e.cle} ${JSON.stringify(p)}`).toEqual([]);
          expect(new Set(e.numerateur.map((r) => r.id)).size).toBe(e.numerateur.length);
        }
      }
    }
  });
});

/** Cohorte pseudo-aléatoire (graine fixe) aux liens et résultats mêlés, pour l'inclusion des numérateurs. */
function genererCohorte(n: number): TablesModules {
  let x = 7;
  const h = () => (x = (x * 1103515245 + 12345) % 2147483648) / 2147483648;
  const choisir = <T,>(l: readonly T[]) => l[Math.floor(h() * l.length)];
  const date = () => {
    const d = new Date(Date.UTC(2025, 0, 1) + Math.floor(h() * 700) * 86_400_000);
    return `${String(d.getUTCDate()).padStart(2, '0')}/${String(d.getUTCMonth() + 1).padStart(2, '0')}/${d.getUTCFullYear()}`;
  };
  const code = () => `M-${Math.floor(h() * n)}`;
  return {
    dossiers_meres_ptme: Array.from({ length: n }, (_, i) => ({ id: `m${i}`, code_patiente: `M-${i}`, date_inclusion: date(), terme_prevu: date(), statut: 'Suivi prénatal actif' })),
    suivi_arv_grossesse: Array.from({ length: n }, (_, i) => ({
      id: `d${i}`,
      dossier_patiente: code(),
      date_dispensation: date(),
      prochain_rdv_arv: date(),
      charge_virale_resultat: choisir(['Indétectable (< 50 copies/mL)', 'Supprimée (< 1000 copies/mL)', 'Élevée (>= 1000 copies/mL)', 'En attente laboratoire', 'Pas de prélèvement à cette visite', '']),
    })),
    accouchement_prophylaxie: Array.from({ length: n }, (_, i) => naissance(`N-${i}`, code(), date(), choisir(['Prophylaxie initiée < 6 h', 'Référé pédiatrie']))),
    depistage_pcr_nourrisson: Array.from({ length: n }, (_, i) =>
      examen(
        `e${i}`,
        h() < 0.5 ? `N-${Math.floor(h() * n)}` : `Enfant de ${code()}`,
        date(),
        choisir([PCR1, 'PCR 2 contrôle (9 mois)', 'Sérologie finale (18 mois — Sortie cohorte)', 'PCR de confirmation immédiate']),
        choisir(['Négatif — Non infecté', 'En attente résultat labo', 'Sorti indemne à 18 mois', 'Positif — Mis sous ARV pédiatrique', 'Positif — ARV pédiatrique à débuter']),
      ),
    ),
  };
}
