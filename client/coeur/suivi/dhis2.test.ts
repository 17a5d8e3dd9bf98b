import { describe, expect, it } from 'vitest';
import { calculerCascade } from './cascade';
import { exporterDhis2, identifiantValide, normaliserReglages, verifierReglages, type ReglagesDhis2 } from './dhis2';
import { COHORTE } from './cohorte.fixture';

const NOVEMBRE = calculerCascade(COHORTE, { type: 'mois', annee: 2026, mois: 11 })!;
const T4 = calculerCascade(COHORTE, { type: 'trimestre', annee: 2026, trimestre: 4 })!;
const JOUR = new Date(2026, 11, 13, 9, 30);
const UID = /^[A-Za-z][A-Za-z0-9]{10}$/;

const REGLAGES: ReglagesDhis2 = {
  orgUnit: 'DiszpKrYNg8',
  dataSet: 'pBOMPrpg1QX',
  correspondances: {
    inscrites: { dataElement: 'fbfJHSPpUQD', categoryOptionCombo: '' },
    sous_arv: { dataElement: 'cYeuwXTCPkU', categoryOptionCombo: 'Prlt0C1RF0s' },
    pcr_positifs: { dataElement: 'Jtf34kNZhzP', categoryOptionCombo: '' },
    // Mal formé : jamais envoyé, listé.
    sortis_negatifs: { dataElement: 'abc', categoryOptionCombo: '' },
  },
};

describe('identifiants du district', () => {
  it.each([
    ['DiszpKrYNg8', true],
    ['a1234567890', true],
    ['1iszpKrYNg8', false],
    ['DiszpKrYNg', false],
    ['DiszpKrYNg89', false],
    ['Diszp-rYNg8', false],
    ['Diszpé rYNg', false],
    ['', false],
  ])('%s → %s', (texte, attendu) => {
    expect(identifiantValide(texte)).toBe(attendu);
  });

  it('les réglages mal formés sont refusés avec un message par identifiant', () => {
    expect(verifierReglages(REGLAGES)).toEqual([
      "Enfants sortis de la cohorte négatifs — élément de données : « abc » n'est pas un identifiant valide (11 lettres ou chiffres, le premier est une lettre).",
    ]);
    expect(verifierReglages({ orgUnit: '', dataSet: '', correspondances: { inscrites: { dataElement: '', categoryOptionCombo: 'Prlt0C1RF0s' } } })).toEqual([
      'Unité d’organisation : identifiant obligatoire.',
      'Femmes inscrites en cohorte PTME — élément de données : identifiant obligatoire.',
    ]);
  });

  it('des réglages stockés abîmés redeviennent vides au lieu de planter', () => {
    expect(normaliserReglages(null)).toEqual({ orgUnit: '', dataSet: '', correspondances: {} });
    expect(normaliserReglages({ orgUnit: 42, correspondances: { inscrites: 'x', sous_arv: { dataElement: ' cYeuwXTCPkU ' } } })).toEqual({
      orgUnit: '',
      dataSet: '',
      correspondances: { sous_arv: { dataElement: 'cYeuwXTCPkU', categoryOptionCombo: '' } },
    });
  });
});

describe('ensemble de valeurs de la période', () => {
  it('JSON : membres et types attendus à l’import, période mensuelle, chiffres de la cascade', () => {
    const r = exporterDhis2(NOVEMBRE, REGLAGES, JOUR);
    if (!r.ok) throw new Error(r.message);
    const lu = JSON.parse(r.json) as Record<string, unknown>;
    expect(Object.keys(lu).sort()).toEqual(['completeDate', 'dataSet', 'dataValues', 'orgUnit', 'period']);
    expect(lu).toMatchObject({ dataSet: 'pBOMPrpg1QX', completeDate: '2026-12-13', period: '202611', orgUnit: 'DiszpKrYNg8' });
    expect(lu.period).toMatch(/^\d{6}$/);
    expect(lu.completeDate).toMatch(/^\d{4}-\d{2}-\d{2}$/);
    expect(lu.dataValues).toEqual([
      { dataElement: 'fbfJHSPpUQD', value: '3' },
      { dataElement: 'cYeuwXTCPkU', categoryOptionCombo: 'Prlt0C1RF0s', value: '2' },
      { dataElement: 'Jtf34kNZhzP', value: '1' },
    ]);
    for (const v of lu.dataValues as Record<string, unknown>[]) {
      expect(Object.keys(v).every((k) => ['dataElement', 'categoryOptionCombo', 'value', 'comment'].includes(k))).toBe(true);
      expect(typeof v.value).toBe('string');
      expect(v.dataElement).toMatch(UID);
      if ('categoryOptionCombo' in v) expect(v.categoryOptionCombo).toMatch(UID);
    }
    expect(String(lu.orgUnit)).toMatch(UID);
    // L'étape mal reliée et les étapes sans correspondance sont listées, jamais envoyées.
    expect(r.nonExportees).toHaveLength(8);
    expect(r.nonExportees).toContain('Enfants sortis de la cohorte négatifs');
    expect(r.json).not.toContain('abc');
  });

  it('forme CSV : en-tête attendu à l’import puis une ligne par valeur, trimestre écrit 2026Q4', () => {
    const r = exporterDhis2(T4, REGLAGES, JOUR);
    if (!r.ok) throw new Error(r.message);
    expect(r.ensemble.period).toBe('2026Q4');
    expect(r.csv.split('\r\n')).toEqual([
      '"dataelement","period","orgunit","catoptcombo","attroptcombo","value","storedby","lastupd","comment"',
      '"fbfJHSPpUQD","2026Q4","DiszpKrYNg8","","","4","","",""',
      '"cYeuwXTCPkU","2026Q4","DiszpKrYNg8","Prlt0C1RF0s","","3","","",""',
      '"Jtf34kNZhzP","2026Q4","DiszpKrYNg8","","","1","","",""',
      '',
    ]);
  });

  it('sans unité d’organisation ou sans aucune étape reliée : export refusé avec un message', () => {
    const sansSite = exporterDhis2(NOVEMBRE, { ...REGLAGES, orgUnit: '' }, JOUR);
    expect(sansSite.ok).toBe(false);
    if (!sansSite.ok) expect(sansSite.message).toMatch(/unité d'organisation/);
    const rien = exporterDhis2(NOVEMBRE, { ...REGLAGES, correspondances: {} }, JOUR);
    expect(rien.ok).toBe(false);
    if (!rien.ok) expect(rien.nonExportees).toHaveLength(11);
  });

  it('un ensemble de données vide ou mal formé est omis', () => {
    const r = exporterDhis2(NOVEMBRE, { ...REGLAGES, dataSet: 'pas bon' }, JOUR);
    expect(r.ok && 'dataSet' in r.ensemble).toBe(false);
  });
});
