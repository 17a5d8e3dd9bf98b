import { describe, expect, test } from 'vitest';
import type { TypeChamp } from '../catalogue/types';
import { catalogue } from '../catalogue/modules';
import { libelleCourt, presentationChamp } from './presentation';

describe('libelleCourt', () => {
  test.each([
    ['Ticket patiente (0)', 'Ticket patiente'],
    ['Prix unitaire (FCFA)', 'Prix unitaire'],
    ['Prix unitaire ( f cfa )', 'Prix unitaire'],
    ['Montant(xof) net', 'Montant net'],
    ['Terme prévu (DPA)', 'Terme prévu'],
    ['Initiales / Code confidentiel', 'Initiales / Code'],
    ['Charge virale initiale, statut partenaire et notes confidentielles sage-femme', 'Charge virale initiale'],
    ['Heure de la 1re dose de sirop NVP, score Apgar et conseils donnés à la mère', 'Heure de la 1re dose'],
    ['Mère-mentor / Agent psychosocial', 'Mère-mentor / Agent'],
    ['montant   versé', 'Montant versé'],
    ['Anticonstitutionnellement-parlant-toujours-ici long', 'Anticonstitutionnellement-parlant-toujours-ici'],
    ['(FCFA)', ''],
    ['(auto)', '(auto)'],
  ])('%j → %j', (libelle, attendu) => {
    expect(libelleCourt(libelle)).toBe(attendu);
  });
});

describe('presentationChamp', () => {
  test.each<[string, TypeChamp, boolean, Partial<ReturnType<typeof presentationChamp>>]>([
    ['Dotation kit CPN', 'montant', true, { label: 'Dotation kit CPN (FCFA)', placeholder: 'Ex. 25 000', hint: 'Chiffres uniquement (espaces auto)' }],
    ['Tarif patiente (0)', 'montant', true, { label: 'Tarif patiente (FCFA)', hint: '0' }],
    ['Terme prévu (DPA)', 'date', true, { label: 'Terme prévu', placeholder: 'JJ/MM/AAAA', hint: 'DPA', tooltip: 'Terme prévu (DPA) — DPA' }],
    ['Reste (0)', 'calcule', false, { label: 'Reste', hint: '0', placeholder: 'Saisir reste' }],
    ['Valeur prise en charge', 'calcule', false, { hint: 'Calcul automatique en temps réel' }],
    ['Statut cohorte', 'statut', true, { hint: 'Choisir une option', placeholder: 'Saisir statut cohorte' }],
    ['Observations', 'textarea', false, { placeholder: 'Précisions ou notes (facultatif)', hint: 'Notes facultatives' }],
    ['CPN réalisées', 'entier', true, { placeholder: 'Ex. 1', hint: 'Renseigner : cpn réalisées' }],
    ['Poids', 'decimal', false, { placeholder: 'Ex. 10,5' }],
    ['N° cohorte PTME', 'texte', true, { placeholder: 'Saisir n° cohorte ptme', hint: 'Renseigner : n° cohorte ptme' }],
    ['Frais (XAF) (auto) (mensuel)', 'texte', false, { label: 'Frais', hint: 'Mensuel' }],
    ['  Libellé espacé  ', 'texte', false, { labelComplet: 'Libellé espacé', tooltip: 'Libellé espacé — Renseigner : libellé espacé' }],
  ])('%j (%s)', (libelle, type, obligatoire, attendu) => {
    expect(presentationChamp({ cle: 'cle_test', libelle, type, obligatoire })).toMatchObject(attendu);
  });

  test('libellé vide : la clé sert de libellé ; devise de l’organisme', () => {
    expect(presentationChamp({ cle: 'prix_lot', libelle: '', type: 'montant' }, 'CDF')).toMatchObject({
      label: 'Prix_lot (CDF)',
      labelComplet: 'prix_lot',
    });
  });

  test('aucun libellé court des cinq modules ne dépasse 26 caractères ni n’est vide', () => {
    for (const m of catalogue) {
      for (const c of m.champs) {
        const court = libelleCourt(c.libelle);
        expect(court.length, c.libelle).toBeGreaterThan(0);
        expect(court.length, c.libelle).toBeLessThanOrEqual(26);
      }
    }
  });
});
