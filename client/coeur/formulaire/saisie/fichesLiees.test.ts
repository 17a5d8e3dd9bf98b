import { describe, expect, test } from 'vitest';
import { datesLiees, naissanceDeLExamen, proposerNaissance, type Proposition } from './fichesLiees';

const naissance = (code: string, mere: string, date: string) => ({ id: code, code_naissance: code, dossier_mere: mere, date_accouchement: date });
const NAISSANCES = [
  naissance('ACC-1', 'PTME-7 — Patiente A.', '10/01/2025'),
  naissance('ACC-2', 'PTME-7 — Patiente A.', '05/11/2026'),
  naissance('ACC-3', 'PTME-9', '01/10/2026'),
  naissance('ACC-4', 'PTME-9', '01/10/2026'),
  naissance('ACC-5', 'PTME-8', ''),
];

describe('naissance d’un examen d’enfant (même règle de code que le suivi)', () => {
  test.each<[string, string, string, string | null]>([
    ['N° accouchement porté', 'acc-1 (aîné)', '01/12/2026', 'ACC-1'],
    ['code de la mère : la plus récente au jour du prélèvement', 'Enfant de PTME-7 (6 sem.)', '17/12/2026', 'ACC-2'],
    ['code de la mère : un prélèvement avant la naissance du cadet va à l’aîné', 'PTME-7', '01/06/2026', 'ACC-1'],
    ['prélèvement illisible : la plus récente', 'PTME-7', '', 'ACC-2'],
    ['jumeaux : rien n’est deviné', 'Enfant de PTME-9', '01/12/2026', null],
    ['naissance sans date : rien', 'PTME-8', '01/12/2026', null],
    ['code inconnu', 'PTME-404', '01/12/2026', null],
    ['champ vide', '', '01/12/2026', null],
  ])('%s', (_cas, identifiant, prelevement, attendue) => {
    const n = naissanceDeLExamen({ identifiant_nourrisson: identifiant, date_prelevement: prelevement }, NAISSANCES);
    expect(n?.code_naissance ?? null).toBe(attendue);
  });
});

describe('date de naissance de l’enfant proposée d’après l’accouchement lié', () => {
  const P2: Proposition = { valeur: '05/11/2026', source: 'ACC-2' };
  test.each<[string, Record<string, unknown>, Proposition | null, string, Proposition | null]>([
    ['case vide : remplie, avec sa source', { identifiant_nourrisson: 'ACC-1', date_naissance_enfant: '' }, null, '10/01/2025', { valeur: '10/01/2025', source: 'ACC-1' }],
    ['champ absent (ancienne fiche) : rempli', { identifiant_nourrisson: 'PTME-7', date_prelevement: '17/12/2026' }, null, '05/11/2026', P2],
    ['proposition non retouchée : suit le nouveau lien', { identifiant_nourrisson: 'ACC-1', date_naissance_enfant: '05/11/2026' }, P2, '10/01/2025', { valeur: '10/01/2025', source: 'ACC-1' }],
    ['proposition non retouchée, lien perdu : retirée', { identifiant_nourrisson: 'PTME-404', date_naissance_enfant: '05/11/2026' }, P2, '', null],
    ['date tapée : jamais remplacée', { identifiant_nourrisson: 'ACC-1', date_naissance_enfant: '03/03/2025' }, null, '03/03/2025', null],
    ['date tapée par-dessus une proposition : gardée', { identifiant_nourrisson: 'ACC-1', date_naissance_enfant: '03/03/2025' }, P2, '03/03/2025', null],
    ['aucun lien, case vide : reste vide', { identifiant_nourrisson: 'Enfant de PTME-9', date_naissance_enfant: '' }, null, '', null],
  ])('%s', (_cas, valeurs, precedente, date, proposition) => {
    const r = proposerNaissance(valeurs, NAISSANCES, precedente);
    expect(r.valeurs.date_naissance_enfant ?? '').toBe(date);
    expect(r.proposition).toEqual(proposition);
    expect(r.valeurs.identifiant_nourrisson).toBe(valeurs.identifiant_nourrisson);
  });
});

test('inclusion de la mère d’une naissance : seulement quand le dossier lié est retrouvé', () => {
  const meres = [{ code_patiente: 'PTME-7', date_inclusion: '10/06/2026' }, { code_patiente: 'PTME-7', date_inclusion: '01/01/2020' }];
  expect(datesLiees('module3', { dossier_mere: 'ptme-7 — Patiente A.' }, meres)).toEqual({ inclusion_mere: '10/06/2026' });
  expect(datesLiees('module3', { dossier_mere: 'PTME-70' }, meres)).toEqual({});
  expect(datesLiees('module3', { dossier_mere: '' }, meres)).toEqual({});
  expect(datesLiees('module4', { dossier_mere: 'PTME-7' }, meres)).toEqual({});
});
