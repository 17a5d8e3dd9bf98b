import { describe, expect, test } from 'vitest';
import { moduleParId } from '../catalogue/modules';
import { ajouterMois, avertissementsDates } from './coherenceDates';

const AUJOURDHUI = '14/12/2026';

describe('dates qui ne peuvent pas être vraies : avertissement sans blocage', () => {
  const FUTUR = "Date dans le futur (aujourd'hui : 14/12/2026) : vérifiez la saisie.";
  test.each<[string, Record<string, unknown>, Record<string, string>]>([
    ['module2', { date_dispensation: '15/12/2026', prochain_rdv_arv: '15/01/2027' }, { date_dispensation: FUTUR }],
    ['module2', { date_dispensation: '13/12/2026', prochain_rdv_arv: '14/12/2026' }, {}],
    // Rendez-vous suivant le jour même ou avant la visite.
    ['module2', { date_dispensation: '14/12/2026', prochain_rdv_arv: '14/12/2026' }, { prochain_rdv_arv: 'Même jour que « Date remise ARV » : un rendez-vous suivant vient après, vérifiez la saisie.' }],
    ['module2', { date_dispensation: '01/12/2026', prochain_rdv_arv: '30/11/2026' }, { prochain_rdv_arv: 'Date antérieure à « Date remise ARV » (01/12/2026) : vérifiez la saisie.' }],
    ['module5', { date_visite: '10/12/2026', prochaine_visite: '10/12/2026' }, { prochaine_visite: "Même jour que « Date d'entretien » : un rendez-vous suivant vient après, vérifiez la saisie." }],
    ['module5', { date_visite: '10/12/2026', prochaine_visite: '09/12/2026' }, { prochaine_visite: "Date antérieure à « Date d'entretien » (10/12/2026) : vérifiez la saisie." }],
    ['module5', { date_visite: '31/12/2026', prochaine_visite: '01/12/2026' }, { date_visite: FUTUR, prochaine_visite: "Date antérieure à « Date d'entretien » (31/12/2026) : vérifiez la saisie." }],
    ['module3', { date_accouchement: '01/01/2027' }, { date_accouchement: FUTUR }],
    // Résultat : ni avant le prélèvement, ni dans le futur, ni tant qu'il est attendu du laboratoire.
    ['module4', { date_prelevement: '20/12/2026', date_resultat: '' }, { date_prelevement: FUTUR }],
    ['module4', { date_prelevement: '01/12/2026', date_resultat: '30/11/2026', statut: 'Négatif — Non infecté' }, { date_resultat: 'Date antérieure à « Date prélèvement » (01/12/2026) : vérifiez la saisie.' }],
    ['module4', { date_prelevement: '01/12/2026', date_resultat: '15/12/2026', statut: 'Négatif — Non infecté' }, { date_resultat: FUTUR }],
    ['module4', { date_prelevement: '01/12/2026', date_resultat: '10/12/2026', statut: 'En attente résultat labo' }, { date_resultat: 'Date saisie alors que « Résultat & décision » est « En attente résultat labo » : vérifiez la saisie.' }],
    ['module4', { date_prelevement: '01/12/2026', date_resultat: '01/12/2026', statut: 'Indéterminé — à refaire' }, {}],
    // Prélèvement et arrêt de l'allaitement pas avant la naissance, naissance pas dans le futur.
    ['module4', { date_naissance_enfant: '02/12/2026', date_prelevement: '01/12/2026', date_arret_allaitement: '01/11/2026' }, {
      date_prelevement: "Date antérieure à « Date de naissance de l'enfant » (02/12/2026) : vérifiez la saisie.",
      date_arret_allaitement: "Date antérieure à « Date de naissance de l'enfant » (02/12/2026) : vérifiez la saisie.",
    }],
    ['module4', { date_naissance_enfant: '20/12/2026' }, { date_naissance_enfant: FUTUR }],
    // Inclusion et terme.
    ['module1', { date_inclusion: '15/12/2026', terme_prevu: '10/04/2027' }, { date_inclusion: FUTUR }],
    ['module1', { date_inclusion: '10/06/2026', terme_prevu: '10/04/2027' }, {}],
    ['module1', { date_inclusion: '10/06/2026', terme_prevu: '11/04/2027' }, { terme_prevu: "Plus de 10 mois après « Date d'inclusion » (10/06/2026) : vérifiez la saisie." }],
    ['module1', { date_inclusion: '10/06/2026', terme_prevu: '09/06/2026' }, { terme_prevu: "Date antérieure à « Date d'inclusion » (10/06/2026) : vérifiez la saisie." }],
    ['module1', { date_inclusion: '10/06/2026', terme_prevu: '10/06/2026' }, {}],
    // Une date illisible ou absente a déjà son erreur : pas d'avertissement en plus.
    ['module2', { date_dispensation: '31/02/2027', prochain_rdv_arv: '01/01/2020' }, {}],
    ['module1', { date_inclusion: '', terme_prevu: '01/01/2030' }, {}],
    ['module4', { date_prelevement: '01/12/2026', date_resultat: '', statut: 'En attente résultat labo' }, {}],
  ])('%s %j', (id, valeurs, attendus) => {
    expect(avertissementsDates(moduleParId(id), valeurs, AUJOURDHUI)).toEqual(attendus);
  });

  // Naissance et inclusion de la mère : contrôlée seulement quand le dossier mère lié est retrouvé.
  test.each<[string, Record<string, string>, Record<string, string>]>([
    ['09/08/2025', { inclusion_mere: '10/06/2026' }, { date_accouchement: "Plus de 10 mois avant l'inclusion de la mère (10/06/2026) : vérifiez la saisie." }],
    ['10/08/2025', { inclusion_mere: '10/06/2026' }, {}],
    // Inclusion après l'accouchement (dépistage en maternité, en postnatal) : normale.
    ['01/12/2026', { inclusion_mere: '10/12/2026' }, {}],
    ['09/08/2025', {}, {}],
    ['09/08/2025', { inclusion_mere: '' }, {}],
  ])('naissance le %s, fiche liée %j', (naissance, liees, attendus) => {
    expect(avertissementsDates(moduleParId('module3'), { date_accouchement: naissance }, AUJOURDHUI, liees)).toEqual(attendus);
  });

  test.each([
    ['2026-06-10', 10, '2027-04-10'],
    ['2026-05-31', 9, '2027-02-28'],
    ['2027-05-31', 9, '2028-02-29'],
    ['2026-12-15', 1, '2027-01-15'],
  ])('%s + %i mois → %s', (depart, mois, arrivee) => {
    expect(ajouterMois(depart, mois)).toBe(arrivee);
  });
});
