import { describe, expect, test } from 'vitest';
import { moduleParId } from '../catalogue/modules';
import { ajouterMois, avertissementsDates } from './coherenceDates';

const AUJOURDHUI = '14/12/2026';

describe('dates qui ne peuvent pas être vraies : avertissement sans blocage', () => {
  test.each<[string, Record<string, unknown>, Record<string, string>]>([
    ['module2', { date_dispensation: '15/12/2026', prochain_rdv_arv: '15/01/2027' }, { date_dispensation: "Date dans le futur (aujourd'hui : 14/12/2026) : vérifiez la saisie." }],
    ['module2', { date_dispensation: '14/12/2026', prochain_rdv_arv: '14/12/2026' }, {}],
    ['module2', { date_dispensation: '01/12/2026', prochain_rdv_arv: '30/11/2026' }, { prochain_rdv_arv: 'Date antérieure à « Date remise ARV » (01/12/2026) : vérifiez la saisie.' }],
    ['module3', { date_accouchement: '01/01/2027' }, { date_accouchement: "Date dans le futur (aujourd'hui : 14/12/2026) : vérifiez la saisie." }],
    ['module4', { date_prelevement: '20/12/2026', date_resultat: '' }, { date_prelevement: "Date dans le futur (aujourd'hui : 14/12/2026) : vérifiez la saisie." }],
    ['module5', { date_visite: '10/12/2026', prochaine_visite: '09/12/2026' }, { prochaine_visite: "Date antérieure à « Date d'entretien » (10/12/2026) : vérifiez la saisie." }],
    ['module5', { date_visite: '31/12/2026', prochaine_visite: '01/12/2026' }, { date_visite: "Date dans le futur (aujourd'hui : 14/12/2026) : vérifiez la saisie.", prochaine_visite: "Date antérieure à « Date d'entretien » (31/12/2026) : vérifiez la saisie." }],
    ['module1', { date_inclusion: '10/06/2026', terme_prevu: '10/04/2027' }, {}],
    ['module1', { date_inclusion: '10/06/2026', terme_prevu: '11/04/2027' }, { terme_prevu: "Plus de 10 mois après « Date d'inclusion » (10/06/2026) : vérifiez la saisie." }],
    // Une date illisible ou absente a déjà son erreur : pas d'avertissement en plus.
    ['module2', { date_dispensation: '31/02/2027', prochain_rdv_arv: '01/01/2020' }, {}],
    ['module1', { date_inclusion: '', terme_prevu: '01/01/2030' }, {}],
  ])('%s %j', (id, valeurs, attendus) => {
    expect(avertissementsDates(moduleParId(id), valeurs, AUJOURDHUI)).toEqual(attendus);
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
