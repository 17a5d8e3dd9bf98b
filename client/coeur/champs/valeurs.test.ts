import { afterEach, describe, expect, test, vi } from 'vitest';
import { moduleParId } from '../catalogue/modules';
import type { DefinitionChamp } from '../catalogue/types';
import { evaluerCalcules, valeursInitiales, verifierChamp, verifierValeurs } from './valeurs';

afterEach(() => vi.useRealTimers());

describe('nouvelle fiche', () => {
  test('défauts du module 1 : code et date d’inclusion automatiques, terme et stade vides, statut de suivi, nombres vides, calculs évalués', () => {
    vi.useFakeTimers();
    vi.setSystemTime(new Date(2026, 10, 20, 8, 0, 4, 321));
    const v = valeursInitiales(moduleParId('module1'));
    expect(v).toEqual({
      code_patiente: 'DOS-2026-4321',
      date_inclusion: '20/11/2026',
      terme_prevu: '',
      identifiant_anonymise: '',
      centre_suivi: '',
      stade_clinique: '',
      quantite: '',
      prix_unitaire: '',
      montant_total: 0,
      montant_verse: '',
      reste_a_payer: 0,
      statut: 'Suivi prénatal actif',
      observations: '',
    });
  });

  test('les champs calculés suivent les valeurs', () => {
    const m = moduleParId('module2');
    expect(evaluerCalcules(m, { quantite: 3, prix_unitaire: 2500, montant_verse: 1000 })).toMatchObject({
      montant_total: 7500,
      reste_a_payer: 6500,
    });
  });
});

describe('contrôles à l’enregistrement', () => {
  const champ = (c: Partial<DefinitionChamp>): DefinitionChamp => ({ cle: 'x', libelle: 'Libellé X', type: 'texte', ...c });
  test.each<[Partial<DefinitionChamp>, unknown, string]>([
    [{ obligatoire: true }, '   ', 'Le champ « Libellé X » est obligatoire.'],
    [{ obligatoire: true }, undefined, 'Le champ « Libellé X » est obligatoire.'],
    [{ obligatoire: true }, null, 'Le champ « Libellé X » est obligatoire.'],
    [{ obligatoire: true, type: 'entier' }, 0, ''],
    [{ obligatoire: false }, '', ''],
    [{ type: 'montant' }, -1, 'Le champ « Libellé X » ne peut pas être négatif.'],
    [{ type: 'entier' }, '-3', 'Le champ « Libellé X » ne peut pas être négatif.'],
    [{ type: 'decimal' }, -3, ''],
    [{ type: 'entier' }, '1,5', 'Le champ « Libellé X » attend un nombre entier (sans virgule).'],
    [{ type: 'entier' }, 2.5, 'Le champ « Libellé X » attend un nombre entier (sans virgule).'],
    [{ type: 'entier', obligatoire: true }, '1,5', 'Le champ « Libellé X » attend un nombre entier (sans virgule).'],
    [{ type: 'montant' }, 2500.5, ''],
    [{ type: 'date', obligatoire: true }, '31/04/2026', "La date 31/04/2026 n'existe pas dans le calendrier."],
    [{ type: 'date' }, '', ''],
    [{ type: 'date' }, '20/11/2026', ''],
    [{ type: 'calcule', obligatoire: true }, undefined, ''],
  ])('%j avec %j', (def, valeur, erreur) => {
    expect(verifierChamp(champ(def), valeur)).toBe(erreur);
  });

  test('le premier champ refusé dans l’ordre du formulaire est signalé', () => {
    const m = moduleParId('module1');
    const v = { ...valeursInitiales(m), terme_prevu: '18/12/2026', stade_clinique: 'Stade 2 — Modéré', identifiant_anonymise: 'M.N.', centre_suivi: '', quantite: -1 };
    expect(verifierValeurs(m, v)).toEqual({
      valide: false,
      cle: 'centre_suivi',
      erreur: 'Le champ « Centre de santé / Maternité » est obligatoire.',
    });
    const complet = { ...v, centre_suivi: 'CSI', quantite: 2, prix_unitaire: 0, montant_verse: 0 };
    expect(verifierValeurs(m, complet)).toEqual({ valide: true });
  });
});
