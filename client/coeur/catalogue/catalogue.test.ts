import { describe, expect, test, vi, afterEach } from 'vitest';
import { catalogue, champStatut, moduleParId, moduleParTable, tablesModules } from './modules';
import { calculMontantTotal, calculResteAPayer, codeAutomatique } from './regles';
import type { ValeursFiche } from './types';

afterEach(() => vi.useRealTimers());

describe('catalogue', () => {
  test('cinq modules dans l’ordre, tables et identités', () => {
    expect(catalogue.map((m) => [m.id, m.table, m.nomCourt, m.icone, m.objetCentral])).toEqual([
      ['module1', 'dossiers_meres_ptme', 'Mères PTME', 'client', 'Dossier mère'],
      ['module2', 'suivi_arv_grossesse', 'ARV & Bilans', 'inventaire', 'Dispensation ARV'],
      ['module3', 'accouchement_prophylaxie', 'Naissance', 'certificat', 'Accouchement PTME'],
      ['module4', 'depistage_pcr_nourrisson', 'PCR Enfant', 'check', 'Examen PCR enfant'],
      ['module5', 'observance_visites_communaute', 'Observance', 'equipe', 'Visite accompagnement'],
    ]);
    expect(tablesModules).toEqual(catalogue.map((m) => m.table));
  });

  // Faits cliniques connus seulement pour certains enfants : jamais exigés.
  const DATES_FACULTATIVES = new Set(['date_arret_allaitement', 'date_naissance_enfant']);
  test.each(catalogue.map((m) => [m.id, m] as const))('%s suit le squelette commun', (_id, m) => {
    const cles = m.champs.map((c) => c.cle);
    expect(new Set(cles).size).toBe(cles.length);
    expect(cles.slice(-7)).toEqual(['quantite', 'prix_unitaire', 'montant_total', 'montant_verse', 'reste_a_payer', 'statut', 'observations']);
    expect(m.champs.map((c) => c.type).slice(-7)).toEqual(['entier', 'montant', 'calcule', 'montant', 'calcule', 'statut', 'textarea']);
    const code = m.champs[0];
    expect([code.type, code.obligatoire, code.court]).toEqual(['texte', true, true]);
    expect(m.champs.filter((c) => c.type === 'statut')).toHaveLength(1);
    for (const c of m.champs) {
      expect(typeof c.obligatoire).toBe('boolean');
      expect(typeof c.court).toBe('boolean');
      // Une date a la date du jour pour valeur automatique, sauf une date à venir ou inconnue (laissée vide).
      expect(typeof c.auto === 'function').toBe(c === code || (c.type === 'date' && !c.sansDefaut));
      expect(c.type === 'calcule').toBe(typeof c.calcule === 'function');
      expect(c.type === 'select' || c.type === 'statut').toBe(Array.isArray(c.options));
      expect(c.obligatoire).toBe(c.type !== 'calcule' && c.type !== 'textarea' && !DATES_FACULTATIVES.has(c.cle));
    }
    expect(m.colonnes).toHaveLength(6);
    for (const col of m.colonnes) expect(cles).toContain(col);
    const premiereDate = m.champs.find((c) => c.type === 'date')!;
    expect(m.triDefaut).toEqual({ colonne: premiereDate.cle, sens: 'desc' });
    expect(m.indicateurs.map((i) => i.estMontant)).toEqual([true, true, false, false]);
    expect(m.indicateurs[1].libelle).toBe('Reste à recouvrer');
    expect(m.documents).toHaveLength(1);
    expect(m.documents[0]).toMatchObject({ format: 'A4', signable: true });
    expect(m.exemples).toHaveLength(3);
    for (const ex of m.exemples) {
      // Les valeurs d'exemple ne portent ni montant calculé ni champ inconnu.
      expect(Object.keys(ex).filter((k) => !cles.includes(k))).toEqual([]);
      expect(ex).not.toHaveProperty('montant_total');
      expect(ex.statut).toSatisfy((s: unknown) => champStatut(m).options!.includes(String(s)));
    }
  });

  test('libellés, options et document du module 1 tels que tabulés', () => {
    const m = moduleParId('module1');
    expect(m.nom).toBe('Dossiers mères inscrites en cohorte PTME et consultations prénatales');
    expect(m.champs.map((c) => [c.cle, c.libelle, c.court])).toEqual([
      ['code_patiente', 'N° cohorte PTME', true],
      ['date_inclusion', "Date d'inclusion", true],
      ['terme_prevu', 'Terme prévu (DPA)', true],
      ['identifiant_anonymise', 'Initiales / Code confidentiel', false],
      ['centre_suivi', 'Centre de santé / Maternité', false],
      ['stade_clinique', 'Stade clinique OMS', true],
      ['quantite', 'CPN réalisées', true],
      ['prix_unitaire', 'Dotation kit CPN', true],
      ['montant_total', 'Valeur prise en charge', true],
      ['montant_verse', 'Subvention couverte', true],
      ['reste_a_payer', 'Ticket patiente (0)', true],
      ['statut', 'Statut cohorte', true],
      ['observations', 'Charge virale initiale, statut partenaire et notes confidentielles sage-femme', false],
    ]);
    expect(champStatut(m).options).toEqual([
      'Suivi prénatal actif',
      'Sous ARV stabilisée',
      'À relancer',
      'Accouchée — Suivi postnatal',
      'Transférée',
      'Décédée',
      'Perdue de vue (confirmée)',
    ]);
    expect(m.indicateurs.map((i) => i.libelle)).toEqual([
      'Total valeur prise en charge',
      'Reste à recouvrer',
      'Mères PTME (Suivi prénatal actif)',
      'Total mères ptme',
    ]);
    expect(m.documents[0]).toEqual({
      id: 'fiche-cohorte-mere-ptme-a4',
      nom: 'Fiche confidentielle de suivi prénatal PTME A4',
      format: 'A4',
      signable: true,
    });
  });

  test('moduleParId : un identifiant inconnu mène au premier module', () => {
    expect(moduleParId('module3').id).toBe('module3');
    for (const id of ['inconnu', '', null, undefined, 'MODULE2']) expect(moduleParId(id).id).toBe('module1');
  });

  test('recherche par table', () => {
    expect(moduleParId('module4').table).toBe('depistage_pcr_nourrisson');
    expect(moduleParTable('observance_visites_communaute')?.id).toBe('module5');
    expect(moduleParTable('comptes')).toBeUndefined();
  });
});

describe('valeurs automatiques', () => {
  // Horloge à 09:30:01.234 : les quatre derniers chiffres de l'instant en millisecondes sont « 1234 ».
  test.each([
    ['module1', 'DOS-2026-1234'],
    ['module2', 'SUI-2026-1234'],
    ['module3', 'ACC-2026-1234'],
    ['module4', 'DEP-2026-1234'],
    ['module5', 'OBS-2026-1234'],
  ])('%s : code %s et date du jour pour l’événement saisi', (id, attendu) => {
    vi.useFakeTimers();
    vi.setSystemTime(new Date(2026, 10, 20, 9, 30, 1, 234));
    const m = moduleParId(id);
    expect(m.champs[0].auto!()).toBe(attendu);
    const automatiques = m.champs.filter((x) => x.type === 'date' && x.auto);
    expect(automatiques).toHaveLength(1);
    for (const c of automatiques) expect(c.auto!()).toBe('20/11/2026');
  });

  test.each([
    // Quatre chiffres toujours, zéros de tête compris ; l'année est celle de l'horloge locale.
    [new Date(2026, 0, 15, 12, 0, 0, 37), 'DOS-2026-0037'],
    [new Date(2026, 0, 15, 12, 0, 9, 999), 'DOS-2026-9999'],
    [new Date(2026, 0, 15, 12, 0, 10, 5), 'DOS-2026-0005'],
    [new Date(2027, 11, 31, 23, 59, 58, 760), 'DOS-2027-8760'],
    [new Date(1_700_000_004_321), 'DOS-2023-4321'],
  ])('codeAutomatique(%s) = %s', (instant, attendu) => {
    expect(codeAutomatique('DOS', instant)).toBe(attendu);
  });

  test('deux codes à 10 000 ms d’écart la même année sont égaux', () => {
    const t = new Date(2026, 0, 15, 12, 0, 3, 37);
    expect(codeAutomatique('DOS', new Date(t.getTime() + 10_000))).toBe('DOS-2026-3037');
  });
});

describe('montants calculés', () => {
  test.each<[ValeursFiche, number, number]>([
    [{ quantite: 3, prix_unitaire: 2500, montant_verse: 10000 }, 7500, 0],
    [{ quantite: '', prix_unitaire: 1000 }, 0, 0],
    [{ quantite: 4, prix_unitaire: 1000, montant_verse: 1500 }, 4000, 2500],
    [{ quantite: -2, prix_unitaire: 1000, montant_verse: -500 }, 0, 500],
    [{ quantite: 'abc', prix_unitaire: 5 }, 0, 0],
    [{ quantite: '2', prix_unitaire: '10', montant_verse: '5' }, 20, 15],
    [{}, 0, 0],
  ])('%o → total %d, reste %d', (v, total, reste) => {
    expect(calculMontantTotal(v)).toBe(total);
    expect(calculResteAPayer(v)).toBe(reste);
  });
});

describe('indicateurs', () => {
  const m = moduleParId('module1');
  const fiches: ValeursFiche[] = [
    { statut: 'Suivi prénatal actif', montant_total: 1000, reste_a_payer: 200 },
    { statut: 'Suivi prénatal actif ', montant_total: 500, reste_a_payer: 'x' },
    { statut: 'Annulée', montant_total: 9000, reste_a_payer: 9000 },
    { statut: 'Transférée' },
  ];

  test('somme hors « Annulée », statut exact, total', () => {
    expect(m.indicateurs.map((i) => i.formule(fiches))).toEqual([1500, 200, 1, 4]);
  });

  test.each(catalogue.map((mod) => [mod.id, mod] as const))('%s : exemples → 0, 0, n, 3', (_id, mod) => {
    const exemples = mod.exemples.map((e) => ({ ...e, montant_total: calculMontantTotal(e), reste_a_payer: calculResteAPayer(e) }));
    const valeurs = mod.indicateurs.map((i) => i.formule(exemples));
    expect(valeurs[0]).toBe(0);
    expect(valeurs[1]).toBe(0);
    expect(valeurs[3]).toBe(3);
    const premier = champStatut(mod).options![0];
    expect(valeurs[2]).toBe(mod.exemples.filter((e) => e.statut === premier).length);
  });
});
