import { describe, expect, test } from 'vitest';
import type { TypeChamp } from '../catalogue/types';
import { catalogue } from '../catalogue/modules';
import { alignementParDefaut, couleurStatut, estMontantChamp } from './classification';

describe('estMontantChamp', () => {
  test.each<[string, TypeChamp, boolean]>([
    ['prix_unitaire', 'montant', true],
    ['n_importe', 'montant', true],
    ['montant_total', 'calcule', true],
    ['reste_a_payer', 'calcule', true],
    ['COUT_reel', 'calcule', true],
    ['valeur_stock', 'calcule', true],
    ['recette_jour', 'calcule', true],
    ['solde', 'calcule', false],
    ['montant_total', 'entier', false],
    ['quantite', 'entier', false],
  ])('%s (%s) → %s', (cle, type, attendu) => {
    expect(estMontantChamp(cle, type)).toBe(attendu);
  });
});

describe('alignementParDefaut', () => {
  test.each<[string, TypeChamp, string]>([
    ['quantite', 'entier', 'right'],
    ['x', 'decimal', 'right'],
    ['prix_unitaire', 'montant', 'right'],
    ['taux_reussite', 'calcule', 'right'],
    ['NB_jours', 'calcule', 'right'],
    ['indice', 'calcule', 'left'],
    ['frais_dossier', 'texte', 'right'],
    ['Tarif', 'select', 'right'],
    ['taux', 'texte', 'left'],
    ['date_inclusion', 'date', 'center'],
    ['statut', 'statut', 'center'],
    ['code_patiente', 'texte', 'center'],
    ['  Numero_lot', 'texte', 'center'],
    ['identifiant_anonymise', 'texte', 'center'],
    ['id', 'texte', 'center'],
    ['id_mere', 'texte', 'center'],
    ['idee', 'texte', 'left'],
    ['prochain_rdv_date', 'texte', 'center'],
    ['etat_civil', 'select', 'center'],
    ['dossier_patiente', 'texte', 'left'],
    ['observations', 'textarea', 'left'],
  ])('%j (%s) → %s', (cle, type, attendu) => {
    expect(alignementParDefaut(cle, type)).toBe(attendu);
  });

  test('colonnes du module 1', () => {
    const m = catalogue[0];
    expect(m.champs.map((c) => alignementParDefaut(c.cle, c.type))).toEqual([
      'center', 'center', 'center', 'center', 'left', 'left', 'right', 'right', 'right', 'right', 'right', 'center', 'left',
    ]);
  });
});

describe('couleurStatut', () => {
  test.each([
    ['Suivi prénatal actif', 'vert'],
    ['Accouchée — Suivi postnatal', 'orange'],
    ['Prophylaxie en cours', 'orange'],
    ['En attente résultat labo', 'orange'],
    ['Rétention active', ''],
    ['Payé', 'vert'],
    ['Annulée', 'rouge'],
    ['En retard', 'rouge'],
    ['Archivé', 'gris'],
    ['', ''],
    ['Prophylaxie achevée', ''],
  ])('%j → %j', (statut, couleur) => {
    expect(couleurStatut(statut)).toBe(couleur);
  });
});
