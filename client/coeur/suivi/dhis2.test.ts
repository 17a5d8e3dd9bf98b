import { describe, expect, it } from 'vitest';
import { exporterDhis2, identifiantValide, normaliserReglages, verifierReglages, type ReglagesDhis2 } from './dhis2';
import { COHORTE } from './cohorte.fixture';
import type { Periode } from './periodes';

const NOVEMBRE: Periode = { type: 'mois', annee: 2026, mois: 11 };
const T4: Periode = { type: 'trimestre', annee: 2026, trimestre: 4 };
const DECEMBRE: Periode = { type: 'mois', annee: 2026, mois: 12 };
const JOUR = new Date(2026, 11, 13, 9, 30);
const UID = /^[A-Za-z][A-Za-z0-9]{10}$/;

const REGLAGES: ReglagesDhis2 = {
  idScheme: 'UID',
  orgUnit: 'DiszpKrYNg8',
  dataSet: 'pBOMPrpg1QX',
  attributeOptionCombo: '',
  correspondances: {
    inscrites: { dataElement: 'fbfJHSPpUQD', categoryOptionCombo: '' },
    sous_arv: { dataElement: 'cYeuwXTCPkU', categoryOptionCombo: 'Prlt0C1RF0s' },
    pcr_positifs: { dataElement: 'Jtf34kNZhzP', categoryOptionCombo: '' },
  },
  denominateurs: {
    // Même élément que le numérateur, autre combinaison : deux cases distinctes.
    sous_arv: { dataElement: 'cYeuwXTCPkU', categoryOptionCombo: 'V6L425pT3A0' },
  },
};
const TERMINEE = { marquerComplet: true };

describe('identifiants du district', () => {
  it.each([
    ['DiszpKrYNg8', 'UID', true],
    ['a1234567890', 'UID', true],
    ['1iszpKrYNg8', 'UID', false],
    ['DiszpKrYNg', 'UID', false],
    ['DiszpKrYNg89', 'UID', false],
    ['Diszp-rYNg8', 'UID', false],
    ['Diszpé rYNg', 'UID', false],
    ['', 'UID', false],
    ['PTME_INSCRITES', 'CODE', true],
    ['CS Makélékélé 01', 'CODE', true],
    ['x'.repeat(50), 'CODE', true],
    ['x'.repeat(51), 'CODE', false],
    [' PTME', 'CODE', false],
    ['PTME"1', 'CODE', false],
    ['', 'CODE', false],
  ] as const)('%s (%s) → %s', (texte, schema, attendu) => {
    expect(identifiantValide(texte, schema)).toBe(attendu);
  });

  it('les réglages mal formés sont refusés avec un message par identifiant', () => {
    const mal = { ...REGLAGES, correspondances: { ...REGLAGES.correspondances, sortis_negatifs: { dataElement: 'abc', categoryOptionCombo: '' } } };
    expect(verifierReglages(mal)).toEqual([
      "Enfants sortis de la cohorte négatifs — élément de données : « abc » n'est pas un identifiant valide (11 lettres ou chiffres, le premier est une lettre).",
    ]);
    expect(verifierReglages({ ...REGLAGES, orgUnit: '', attributeOptionCombo: 'x y', correspondances: { inscrites: { dataElement: '', categoryOptionCombo: 'Prlt0C1RF0s' } }, denominateurs: {} })).toEqual([
      'Unité d’organisation : identifiant obligatoire.',
      "Combinaison d’attributs : « x y » n'est pas un identifiant valide (11 lettres ou chiffres, le premier est une lettre).",
      'Femmes inscrites en cohorte PTME — élément de données : identifiant obligatoire.',
    ]);
    // Par code, les mêmes champs acceptent un code du district et refusent ce qui n'en est pas un.
    expect(verifierReglages({ ...REGLAGES, idScheme: 'CODE', orgUnit: 'CS_MAKELEKELE', correspondances: { inscrites: { dataElement: 'PTME "1"', categoryOptionCombo: '' } }, denominateurs: {} })).toEqual([
      'Femmes inscrites en cohorte PTME — élément de données : « PTME "1" » n\'est pas un code valide (1 à 50 caractères, sans guillemet).',
    ]);
  });

  it('deux chiffres sur un même élément et une même combinaison sont refusés, numérateurs et dénominateurs confondus', () => {
    const doublon = {
      ...REGLAGES,
      correspondances: { ...REGLAGES.correspondances, cv_resultat: { dataElement: 'fbfJHSPpUQD', categoryOptionCombo: '' } },
      denominateurs: { ...REGLAGES.denominateurs, cv_resultat: { dataElement: 'cYeuwXTCPkU', categoryOptionCombo: 'Prlt0C1RF0s' } },
    };
    expect(verifierReglages(doublon)).toEqual([
      '« fbfJHSPpUQD » est relié à deux chiffres (Femmes inscrites en cohorte PTME et Femmes sous ARV avec un résultat de charge virale) : chaque chiffre doit avoir sa propre case.',
      '« cYeuwXTCPkU » avec la combinaison « Prlt0C1RF0s » est relié à deux chiffres (Femmes inscrites sous ARV et Femmes sous ARV avec un résultat de charge virale (dénominateur)) : chaque chiffre doit avoir sa propre case.',
    ]);
    const r = exporterDhis2(COHORTE, NOVEMBRE, doublon, JOUR, TERMINEE);
    expect(r.ok).toBe(false);
    if (!r.ok) expect(r.message).toContain('relié à deux chiffres');
  });

  it('des réglages stockés abîmés redeviennent vides au lieu de planter', () => {
    expect(normaliserReglages(null)).toEqual({ idScheme: 'UID', orgUnit: '', dataSet: '', attributeOptionCombo: '', correspondances: {}, denominateurs: {} });
    expect(
      normaliserReglages({ idScheme: 'autre', orgUnit: 42, correspondances: { inscrites: 'x', sous_arv: { dataElement: ' cYeuwXTCPkU ' } }, denominateurs: { inscrites: { dataElement: 'fbfJHSPpUQD' } } }),
    ).toEqual({
      idScheme: 'UID',
      orgUnit: '',
      dataSet: '',
      attributeOptionCombo: '',
      correspondances: { sous_arv: { dataElement: 'cYeuwXTCPkU', categoryOptionCombo: '' } },
      // Une étape sans dénominateur n'en exporte pas.
      denominateurs: {},
    });
  });
});

describe('ensemble de valeurs de la période', () => {
  it('JSON : membres et types attendus à l’import, numérateurs puis dénominateurs reliés', () => {
    const r = exporterDhis2(COHORTE, NOVEMBRE, REGLAGES, JOUR, TERMINEE);
    if (!r.ok) throw new Error(r.message);
    const lu = JSON.parse(r.json) as Record<string, unknown>;
    expect(Object.keys(lu).sort()).toEqual(['completeDate', 'dataSet', 'dataValues', 'orgUnit', 'period']);
    expect(lu).toMatchObject({ dataSet: 'pBOMPrpg1QX', completeDate: '2026-12-13', period: '202611', orgUnit: 'DiszpKrYNg8' });
    expect(lu.dataValues).toEqual([
      { dataElement: 'fbfJHSPpUQD', value: '3' },
      { dataElement: 'cYeuwXTCPkU', categoryOptionCombo: 'Prlt0C1RF0s', value: '2' },
      { dataElement: 'Jtf34kNZhzP', value: '1' },
      { dataElement: 'cYeuwXTCPkU', categoryOptionCombo: 'V6L425pT3A0', value: '3' },
    ]);
    for (const v of lu.dataValues as Record<string, unknown>[]) {
      expect(typeof v.value).toBe('string');
      expect(v.dataElement).toMatch(UID);
      if ('categoryOptionCombo' in v) expect(v.categoryOptionCombo).toMatch(UID);
    }
    // Les étapes sans élément de données sont listées, jamais envoyées.
    expect(r.nonExportees).toHaveLength(10);
    expect(r.nonExportees).toContain('Enfants sortis de la cohorte négatifs');
  });

  it('jamais de fiche d’exemple ni de formation, et la date de complétude seulement sur demande', () => {
    // La cohorte porte une mère d'exemple et une de formation inscrites en novembre : 3 femmes, pas 4 ni 5.
    const r = exporterDhis2(COHORTE, NOVEMBRE, REGLAGES, JOUR, {});
    if (!r.ok) throw new Error(r.message);
    expect(r.ensemble.dataValues[0]).toEqual({ dataElement: 'fbfJHSPpUQD', value: '3' });
    expect('completeDate' in r.ensemble).toBe(false);
    expect(r.json).not.toContain('completeDate');
  });

  it('période en cours refusée sans confirmation, jamais marquée complète ; période à venir refusée', () => {
    const sans = exporterDhis2(COHORTE, DECEMBRE, REGLAGES, JOUR, {});
    expect(sans).toMatchObject({
      ok: false,
      message: "Export refusé : la période décembre 2026 n'est pas terminée (dernier jour le 31/12/2026). Cochez « période en cours » pour envoyer des chiffres provisoires.",
    });
    // Le trimestre qui contient aujourd'hui n'est pas terminé non plus.
    expect(exporterDhis2(COHORTE, T4, REGLAGES, JOUR, {}).ok).toBe(false);
    const confirme = exporterDhis2(COHORTE, DECEMBRE, REGLAGES, JOUR, { periodeEnCours: true });
    expect(confirme.ok && confirme.ensemble.period === '202612' && !('completeDate' in confirme.ensemble)).toBe(true);
    const complet = exporterDhis2(COHORTE, DECEMBRE, REGLAGES, JOUR, { periodeEnCours: true, marquerComplet: true });
    expect(complet).toMatchObject({ ok: false, message: "Export impossible : la période décembre 2026 n'est pas terminée, elle ne peut pas être marquée complète." });
    expect(exporterDhis2(COHORTE, { type: 'mois', annee: 2027, mois: 1 }, REGLAGES, JOUR, { periodeEnCours: true })).toMatchObject({
      ok: false,
      message: "Export impossible : la période janvier 2027 n'a pas commencé.",
    });
    // Le dernier jour du mois n'est pas encore « terminé » ; le lendemain, si.
    expect(exporterDhis2(COHORTE, NOVEMBRE, REGLAGES, new Date(2026, 10, 30, 23, 0), TERMINEE).ok).toBe(false);
    expect(exporterDhis2(COHORTE, NOVEMBRE, REGLAGES, new Date(2026, 11, 1, 0, 5), TERMINEE).ok).toBe(true);
  });

  it('forme CSV : en-tête attendu à l’import, combinaison d’attributs sur chaque ligne', () => {
    const r = exporterDhis2(COHORTE, NOVEMBRE, { ...REGLAGES, attributeOptionCombo: 'HllvX50cXC0', denominateurs: {} }, JOUR, TERMINEE);
    if (!r.ok) throw new Error(r.message);
    expect(r.ensemble.attributeOptionCombo).toBe('HllvX50cXC0');
    expect(r.csv.split('\r\n')).toEqual([
      '"dataelement","period","orgunit","catoptcombo","attroptcombo","value","storedby","lastupd","comment"',
      '"fbfJHSPpUQD","202611","DiszpKrYNg8","","HllvX50cXC0","3","","",""',
      '"cYeuwXTCPkU","202611","DiszpKrYNg8","Prlt0C1RF0s","HllvX50cXC0","2","","",""',
      '"Jtf34kNZhzP","202611","DiszpKrYNg8","","HllvX50cXC0","1","","",""',
      '',
    ]);
  });

  it('par code : l’ensemble le dit pour l’import', () => {
    const parCode: ReglagesDhis2 = {
      ...REGLAGES,
      idScheme: 'CODE',
      orgUnit: 'CS_MAKELEKELE',
      dataSet: '',
      correspondances: { inscrites: { dataElement: 'PTME_INSCRITES', categoryOptionCombo: '' } },
      denominateurs: {},
    };
    const r = exporterDhis2(COHORTE, { type: 'trimestre', annee: 2026, trimestre: 3 }, parCode, JOUR, TERMINEE);
    if (!r.ok) throw new Error(r.message);
    expect(r.ensemble).toEqual({
      completeDate: '2026-12-13',
      period: '2026Q3',
      orgUnit: 'CS_MAKELEKELE',
      idScheme: 'CODE',
      // Au 3e trimestre, une seule inclusion : PTME-2026-105, le 02/09 (transférée depuis, elle a bien été inscrite).
      dataValues: [{ dataElement: 'PTME_INSCRITES', value: '1' }],
    });
  });

  it('sans unité d’organisation ou sans aucune étape reliée : export refusé avec un message', () => {
    const sansSite = exporterDhis2(COHORTE, NOVEMBRE, { ...REGLAGES, orgUnit: '' }, JOUR, TERMINEE);
    expect(sansSite.ok).toBe(false);
    if (!sansSite.ok) expect(sansSite.message).toMatch(/unité d'organisation/);
    const rien = exporterDhis2(COHORTE, NOVEMBRE, { ...REGLAGES, correspondances: {}, denominateurs: {} }, JOUR, TERMINEE);
    expect(rien.ok).toBe(false);
    if (!rien.ok) expect(rien.message).toBe("Export impossible : aucune étape de la cascade n'est reliée à un élément de données.");
  });
});
