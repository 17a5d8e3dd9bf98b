import { describe, expect, test } from 'vitest';
import { module1 } from '../../catalogue';
import { aujourdhuiFr } from '../../champs';
import { erreursFormulaire, valeursEdition, valeursNouvelleFiche } from './valeurs';

describe('ouverture du formulaire', () => {
  test('nouvelle fiche de module1 : code automatique, dates du jour, premières options, nombres vides, calculés à 0', () => {
    const v = valeursNouvelleFiche(module1, null);
    expect(v.code_patiente).toMatch(/^DOS-\d{4}-\d{4}$/);
    expect(v.date_inclusion).toBe(aujourdhuiFr());
    expect(v.terme_prevu).toBe(aujourdhuiFr());
    expect(v.stade_clinique).toBe('Stade 1 — Asymptomatique');
    expect(v.statut).toBe('Suivi prénatal actif');
    expect([v.quantite, v.prix_unitaire, v.montant_verse]).toEqual(['', '', '']);
    expect([v.montant_total, v.reste_a_payer]).toEqual([0, 0]);
  });

  test('le brouillon prime, les champs vides du brouillon reprennent leur défaut, un id de brouillon est ignoré', () => {
    const v = valeursNouvelleFiche(module1, { id: 'x', centre_suivi: 'CSI Talangaï', quantite: 4, prix_unitaire: 2500, statut: '' });
    expect(v).toMatchObject({ centre_suivi: 'CSI Talangaï', quantite: 4, montant_total: 10000, statut: 'Suivi prénatal actif' });
    expect(v).not.toHaveProperty('id');
  });

  test('modification : valeurs stockées, absentes en texte vide, et id', () => {
    const v = valeursEdition(module1, { id: 'abc', centre_suivi: 'A', quantite: 2, est_exemple: true });
    expect(v).toMatchObject({ id: 'abc', centre_suivi: 'A', quantite: 2, observations: '' });
    expect(v).not.toHaveProperty('est_exemple');
  });
});

describe('contrôles à l’enregistrement', () => {
  test('chaque champ reçoit sa première erreur', () => {
    const v = { ...valeursNouvelleFiche(module1, null), centre_suivi: '  ', quantite: -3, date_inclusion: '31/04/2026', identifiant_anonymise: 'M.N.' };
    expect(erreursFormulaire(module1, v)).toEqual({
      centre_suivi: 'Le champ « Centre de santé / Maternité » est obligatoire.',
      quantite: 'Le champ « CPN réalisées » ne peut pas être négatif.',
      date_inclusion: "La date 31/04/2026 n'existe pas dans le calendrier.",
      prix_unitaire: 'Le champ « Dotation kit CPN » est obligatoire.',
      montant_verse: 'Le champ « Subvention couverte » est obligatoire.',
    });
  });
});
