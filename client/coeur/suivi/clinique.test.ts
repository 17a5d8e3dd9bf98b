import { describe, expect, it } from 'vitest';
import { calculerCascade, type Cascade, type CleEtape } from './cascade';
import * as F from './clinique.fixture';
import { numeroJour } from './jours';
import type { Fiche, TablesModules } from './liens';
import { controlerQualite } from './qualite';
import { calculerRelances, compterParNiveau } from './relances';
import type { Periode } from './periodes';

// Les cas de la revue clinique (clinique.fixture.ts), « aujourd'hui » = 13/12/2026 : chaque relance et chaque chiffre
// attendu est compté à la main (jours du calendrier entre deux dates).

const AUJOURDHUI = numeroJour('13/12/2026')!;
const OCTOBRE: Periode = { type: 'mois', annee: 2026, mois: 10 };
const NOVEMBRE: Periode = { type: 'mois', annee: 2026, mois: 11 };
const DECEMBRE: Periode = { type: 'mois', annee: 2026, mois: 12 };
const T4: Periode = { type: 'trimestre', annee: 2026, trimestre: 4 };
const id = (f: Fiche) => String(f.id);

describe('relances du 13/12/2026 sur les cas de la revue clinique', () => {
  it('donne chaque relance attendue, dans l’ordre des retards, avec son niveau et la fiche à ouvrir', () => {
    const { lignes } = calculerRelances(F.CLINIQUE, AUJOURDHUI);
    expect(lignes.map((l) => [l.motif, l.code, l.joursRetard, l.niveau, l.fiche.id])).toEqual([
      // Aîné de R-09 nourri au sein, 25 mois, jamais testé à 18 mois (01/05/2026) : toujours suivi, pas lâché à 24 mois.
      ['test_final', 'ACC-R09G (R-09)', 226, 'en_retard', id(F.N09G)],
      // Vient à ses rendez-vous : une charge virale élevée n'est pas « perdue de vue ».
      ['charge_virale', 'R-18', 134, 'en_retard', id(F.D18A)],
      // Renouvellement du 01/10 manqué ; « À relancer » compte de ce rendez-vous, pas de la modification d'hier.
      ['arv', 'R-19', 73, 'perdue_de_vue', id(F.D19)],
      ['a_relancer', 'R-19', 73, 'perdue_de_vue', id(F.M19)],
      // Déjà sous ARV, dernier résultat du 10/06 (plus de 3 mois avant l'inclusion du 15/10) : due à l'inclusion.
      ['charge_virale_a_faire', 'R-04', 59, 'en_retard', id(F.D04B)],
      // Résultat attendu depuis le 01/10 : « en retard », jamais « perdue de vue ».
      ['laboratoire', 'R-18', 43, 'en_retard', id(F.D18B)],
      ['arv', 'R-11', 42, 'perdue_de_vue', id(F.D11)],
      ['charge_virale_a_faire', 'R-11', 42, 'en_retard', id(F.D11)],
      // Terme le 20/12 : charge virale de 34 semaines due le 08/11 ; l'ancien dossier « Transférée » ne ferme rien.
      ['charge_virale_a_faire', 'R-03', 35, 'en_retard', id(F.D03)],
      // Test final positif de l'aîné de R-20 (résultat rendu le 12/11) : enfant positif.
      ['positif_confirmation', 'ACC-R20P (R-20)', 31, 'en_retard', id(F.E20P)],
      ['positif_arv', 'ACC-R20P (R-20)', 31, 'en_retard', id(F.E20P)],
      ['psychosocial', 'R-19', 28, 'perdue_de_vue', id(F.V19)],
      // « Non applicable » noté sur la PCR à la naissance ne vaut pas pour 6 semaines (16/11).
      ['cotrimoxazole', 'ACC-R05 (R-05)', 27, 'en_retard', id(F.N05)],
      ['cotrimoxazole', 'ACC-R10 (R-10)', 17, 'en_retard', id(F.E10)],
      // La PCR à la naissance ne remplace pas celle de 6 semaines (en retard depuis le 30/11).
      ['pcr', 'ACC-R05 (R-05)', 13, 'en_retard', id(F.N05)],
      ['cotrimoxazole', 'ACC-R06 (R-06)', 12, 'en_retard', id(F.N06)],
      ['charge_virale_a_faire', 'R-19', 12, 'en_retard', id(F.D19)],
      ['arv', 'R-03', 11, 'en_retard', id(F.D03)],
      ['cotrimoxazole', 'ACC-R20A (R-20)', 7, 'en_retard', id(F.N20A)],
      ['cotrimoxazole', 'ACC-R20B (R-20)', 7, 'en_retard', id(F.N20B)],
      ['prophylaxie', 'ACC-R09 (R-09)', -1, 'a_faire', id(F.N09)],
      // La PCR datée du 01/10 (avant la naissance du 20/10) ne compte pas.
      ['pcr', 'ACC-R06 (R-06)', -2, 'a_faire', id(F.N06)],
      ['accouchement', 'R-03', -7, 'a_faire', id(F.M03B)],
      // Jumeaux : la PCR qui ne porte que le code de la mère n'est donnée à aucun des deux.
      ['pcr', 'ACC-R20A (R-20)', -7, 'a_faire', id(F.N20A)],
      ['pcr', 'ACC-R20B (R-20)', -7, 'a_faire', id(F.N20B)],
      // Test final négatif pendant l'allaitement : le suivi n'est pas clos.
      ['test_final', 'ACC-R10H (R-10)', null, 'a_faire', id(F.E10H2)],
    ]);
    expect(compterParNiveau(lignes)).toEqual({ perdue_de_vue: 4, en_retard: 16, a_faire: 6 });
  });

  it('aucune relance pour les enfants décédés ou transférés, l’aîné sorti à 18 mois, les positifs confirmés sous ARV', () => {
    const { lignes } = calculerRelances(F.CLINIQUE, AUJOURDHUI);
    const muets = [F.N01A, F.N01B, F.N05T, F.N10, F.N11, F.N11D, F.N14K, F.N14, F.E05T, F.E11D, F.E14A, F.E14B, F.E01F];
    expect(lignes.filter((l) => muets.some((f) => id(f) === l.fiche.id))).toEqual([]);
    // Le test final ne porte que le code de la mère : il va à l'aîné (18 mois), pas au nouveau-né, qui garde sa PCR
    // de 6 semaines et son cotrimoxazole, dus le 08/01/2027.
    const janvier = calculerRelances(F.CLINIQUE, numeroJour('10/01/2027')!).lignes.filter((l) => l.fiche.id === id(F.N01B));
    expect(janvier.map((l) => [l.motif, l.joursRetard])).toEqual([
      ['cotrimoxazole', 2],
      ['pcr', -12],
    ]);
  });

  it('dit pourquoi, avec les dates', () => {
    const raisons = new Map(calculerRelances(F.CLINIQUE, AUJOURDHUI).lignes.map((l) => [`${l.motif}|${l.fiche.id}`, l.raison]));
    expect(raisons.get(`a_relancer|${id(F.M19)}`)).toBe('Dossier marqué « À relancer » : renouvellement ARV prévu le 01/10/2026, manqué');
    expect(raisons.get(`charge_virale_a_faire|${id(F.D03)}`)).toBe('Terme prévu le 20/12/2026 : charge virale de 34-36 semaines due le 08/11/2026, aucun résultat depuis');
    expect(raisons.get(`charge_virale_a_faire|${id(F.D04B)}`)).toBe(
      "Déjà sous ARV à l'inclusion le 15/10/2026 : aucun résultat de charge virale des 3 mois précédents, dû le 15/10/2026",
    );
    expect(raisons.get(`positif_confirmation|${id(F.E20P)}`)).toBe('Né le 01/05/2025 : test final positif prélevé le 05/11/2026, aucun test de confirmation enregistré');
    expect(raisons.get(`pcr|${id(F.N05)}`)).toBe('Né le 05/10/2026 : PCR 1 due le 16/11/2026, en retard à partir du 30/11/2026, seule la PCR à la naissance est enregistrée');
    expect(raisons.get(`prophylaxie|${id(F.N09)}`)).toBe('Né le 11/12/2026 : prophylaxie non enregistrée, à débuter dans les 72 heures (au plus tard le 14/12/2026)');
    expect(raisons.get(`cotrimoxazole|${id(F.E10)}`)).toBe('Né le 15/10/2026 : cotrimoxazole dû dès 6 semaines (le 26/11/2026), noté « à débuter » le 26/11/2026');
    expect(raisons.get(`test_final|${id(F.E10H2)}`)).toBe(
      "Né le 10/04/2025 : test final négatif le 15/10/2026 pendant l'allaitement, à refaire 3 mois après son arrêt (date d'arrêt à noter)",
    );
  });

  it('le panneau de qualité liste ce qui ne peut pas être relié ou ne compte pas', () => {
    const a = controlerQualite(F.CLINIQUE, AUJOURDHUI);
    expect(a.map((x) => [x.type, x.fiche.id])).toEqual([
      ['examen_sans_naissance', id(F.E01X)],
      ['examen_sans_naissance', id(F.E20)],
      ['prelevement_avant_naissance', id(F.E06)],
      // La même grossesse saisie deux fois, toutes deux ouvertes.
      ['grossesses_ouvertes', id(F.M17A)],
      ['grossesses_ouvertes', id(F.M17B)],
    ]);
  });
});

type Chiffres = Partial<Record<CleEtape, [number, number | null]>>;

function chiffres(c: Cascade | null): Chiffres {
  if (!c) throw new Error('cascade absente');
  return Object.fromEntries(c.etapes.map((e) => [e.cle, [e.numerateur.length, e.denominateur?.length ?? null]]));
}

// Comptés à la main. Femmes : R-04 et R-17 (deux dossiers, une femme) incluses en octobre, R-03 (nouvelle grossesse)
// en novembre. Enfants nés : octobre R05, R06, R10, jumeaux R20A/R20B ; novembre R01B, R11 (décès néonatal) ;
// décembre R09. 18 mois : octobre R10H (test final fait pendant l'allaitement), R11D (décédé) ; novembre R05T
// (transféré), R14K (positif depuis 6 semaines), R20P (test final positif) ; décembre R01A (sorti négatif).
const ATTENDU: Record<'octobre' | 'novembre' | 'decembre' | 't4', Chiffres> = {
  octobre: {
    inscrites: [2, null],
    sous_arv: [2, 2],
    // Le résultat de R-04 date de juin, avant l'épisode : il ne compte pas.
    cv_resultat: [1, 2],
    cv_supprimee: [1, 1],
    accouchements: [5, null],
    // R10 mis sous prophylaxie puis référé compte.
    prophylaxie: [5, 5],
    // Seul R10 (26/11) : PCR à la naissance de R05, PCR de R06 datée avant la naissance, jumeaux sans PCR reliée.
    pcr_6_semaines: [1, 5],
    // Résultats d'octobre : R05 (naissance), R10H (test final), R14 (premier positif).
    pcr_positifs: [1, 3],
    arv_pediatrique: [1, 1],
    serologie_finale: [1, 1],
    sortis_negatifs: [0, 1],
    enfants_decedes: [1, null],
    enfants_transferes: [0, null],
  },
  novembre: {
    inscrites: [1, null],
    sous_arv: [1, 1],
    cv_resultat: [0, 1],
    cv_supprimee: [0, 0],
    accouchements: [2, null],
    // Le décès néonatal sans prophylaxie quitte le dénominateur.
    prophylaxie: [1, 1],
    pcr_6_semaines: [0, 1],
    // R14 (confirmation positive de novembre) n'est pas un second positif ; R20P l'est, par son test final.
    pcr_positifs: [1, 3],
    arv_pediatrique: [0, 1],
    // R05T transféré et R14K déjà diagnostiqué n'attendent pas de test final.
    serologie_finale: [1, 1],
    sortis_negatifs: [0, 1],
    enfants_decedes: [0, null],
    enfants_transferes: [1, null],
  },
  decembre: {
    inscrites: [0, null],
    sous_arv: [0, 0],
    cv_resultat: [0, 0],
    cv_supprimee: [0, 0],
    accouchements: [1, null],
    prophylaxie: [0, 1],
    pcr_6_semaines: [0, 1],
    pcr_positifs: [0, 1],
    arv_pediatrique: [0, 0],
    serologie_finale: [1, 1],
    sortis_negatifs: [1, 1],
    enfants_decedes: [0, null],
    enfants_transferes: [0, null],
  },
  t4: {
    inscrites: [3, null],
    sous_arv: [3, 3],
    cv_resultat: [1, 3],
    cv_supprimee: [1, 1],
    accouchements: [8, null],
    prophylaxie: [6, 7],
    pcr_6_semaines: [1, 7],
    // R14 a un résultat en octobre et en novembre : un enfant, une fois au trimestre (6 et non 7).
    pcr_positifs: [2, 6],
    arv_pediatrique: [1, 2],
    serologie_finale: [3, 3],
    sortis_negatifs: [1, 3],
    enfants_decedes: [1, null],
    enfants_transferes: [1, null],
  },
};

/** Chiffres dont les mois s'additionnent en trimestre (comptés par date de naissance, d'inclusion ou de premier positif). */
const ADDITIFS: readonly CleEtape[] = [
  'inscrites',
  'sous_arv',
  'cv_resultat',
  'accouchements',
  'prophylaxie',
  'pcr_6_semaines',
  'arv_pediatrique',
  'serologie_finale',
  'sortis_negatifs',
  'enfants_decedes',
  'enfants_transferes',
];

describe('cascade des cas de la revue clinique', () => {
  it.each([
    ['octobre', OCTOBRE],
    ['novembre', NOVEMBRE],
    ['decembre', DECEMBRE],
    ['t4', T4],
  ] as const)('%s 2026 : chiffres comptés à la main', (nom, periode) => {
    expect(chiffres(calculerCascade(F.CLINIQUE, periode))).toEqual(ATTENDU[nom]);
  });

  it('les trois mois s’additionnent en trimestre pour les chiffres additifs (positifs : numérateur seulement)', () => {
    const mois = [OCTOBRE, NOVEMBRE, DECEMBRE].map((p) => chiffres(calculerCascade(F.CLINIQUE, p)));
    const t4 = chiffres(calculerCascade(F.CLINIQUE, T4));
    for (const cle of ADDITIFS) {
      const somme = mois.reduce((s, m) => s + (m[cle]?.[0] ?? 0), 0);
      expect(somme, cle).toBe(t4[cle]?.[0]);
    }
    expect(mois.reduce((s, m) => s + (m.pcr_positifs?.[0] ?? 0), 0)).toBe(t4.pcr_positifs?.[0]);
  });

  it('une femme une fois : les deux dossiers de R-17 donnent une inscrite, représentée par le premier', () => {
    const c = calculerCascade(F.CLINIQUE, OCTOBRE)!;
    expect(c.etapes[0].numerateur.map((r) => r.id)).toEqual([id(F.M04), id(F.M17A)]);
  });
});

/** Générateur pseudo-aléatoire à graine fixe (les mêmes 20 ordres à chaque passage). */
function melangeur(graine: number) {
  let x = graine;
  const h = () => (x = (x * 1103515245 + 12345) % 2147483648) / 2147483648;
  return <T,>(l: readonly T[]): T[] => {
    const c = [...l];
    for (let i = c.length - 1; i > 0; i--) {
      const j = Math.floor(h() * (i + 1));
      [c[i], c[j]] = [c[j], c[i]];
    }
    return c;
  };
}

describe('ordre de stockage', () => {
  it('20 ordres différents des mêmes fiches donnent la même liste et la même cascade', () => {
    const empreinte = (t: TablesModules) =>
      JSON.stringify({
        relances: calculerRelances(t, AUJOURDHUI).lignes,
        qualite: controlerQualite(t, AUJOURDHUI).map((a) => [a.type, a.fiche.id, a.detail]).sort(),
        cascades: [OCTOBRE, NOVEMBRE, DECEMBRE, T4].map((p) => calculerCascade(t, p)),
      });
    const reference = empreinte(F.CLINIQUE);
    const melanger = melangeur(2026);
    const ordres = new Set<string>();
    for (let i = 0; i < 20; i++) {
      const t = Object.fromEntries(Object.entries(F.CLINIQUE).map(([table, fiches]) => [table, melanger(fiches ?? [])]));
      ordres.add(JSON.stringify(Object.values(t).map((l) => l.map((f) => f.id))));
      expect(empreinte(t), `ordre ${i}`).toBe(reference);
    }
    // Les 20 ordres sont bien différents (le mélange n'est pas resté sur place).
    expect(ordres.size).toBe(20);
  });
});
