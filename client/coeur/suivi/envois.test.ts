import { describe, expect, it } from 'vitest';
import { calculerCascade } from './cascade';
import { CLINIQUE } from './clinique.fixture';
import { exporterDhis2, REGLAGES_DHIS2_VIDES } from './dhis2';
import { ajouterEnvoi, changementsDepuisEnvoi, dernierEnvoi, detailJournalEnvoi, ENVOIS_MAX, normaliserEnvois, nouvelEnvoi, texteChangement, texteChiffresModifies, texteModifieDepuis } from './envois';
import type { TablesModules } from './liens';
import type { Periode } from './periodes';

const NOVEMBRE: Periode = { type: 'mois', annee: 2026, mois: 11 };
const REGLAGES = { ...REGLAGES_DHIS2_VIDES, orgUnit: 'DiszpKrYNg8', correspondances: { inscrites: { dataElement: 'fbfJHSPpUQD', categoryOptionCombo: '' }, cv_resultat: { dataElement: 'Jtf34kNZhzP', categoryOptionCombo: '' } } };
// Envoyé le 02/12/2026 à 10 h (heure locale).
const ENVOYE_LE = new Date(2026, 11, 2, 10, 0, 0);

function envoyer(tables: TablesModules) {
  const r = exporterDhis2(tables, NOVEMBRE, REGLAGES, ENVOYE_LE);
  if (!r.ok) throw new Error(r.message);
  return nouvelEnvoi(calculerCascade(tables, NOVEMBRE)!, r.ensemble, 'ptme-district-202611.json', ENVOYE_LE);
}

describe('envois au district', () => {
  it('un résultat saisi après l’envoi : les chiffres changés sont nommés, avec la date de l’envoi', () => {
    const envoi = envoyer(CLINIQUE);
    expect(detailJournalEnvoi(envoi)).toBe('Envoi district : période 202611, fichier ptme-district-202611.json, 2 valeur(s) : fbfJHSPpUQD=1, Jtf34kNZhzP=0');
    expect(changementsDepuisEnvoi(envoi, calculerCascade(CLINIQUE, NOVEMBRE)!)).toEqual([]);

    // Trois semaines plus tard, le résultat de charge virale de R-03 prélevé le 20/11 est enfin saisi.
    const tard: TablesModules = {
      ...CLINIQUE,
      suivi_arv_grossesse: [
        ...(CLINIQUE.suivi_arv_grossesse ?? []),
        { id: 'd03-tard', code_dispensation: 'SUI-tard', dossier_patiente: 'R-03', date_dispensation: '20/11/2026', prochain_rdv_arv: '20/12/2026', charge_virale_resultat: 'Indétectable (< 50 copies/mL)' },
      ],
    };
    const changes = changementsDepuisEnvoi(envoi, calculerCascade(tard, NOVEMBRE)!);
    expect(changes.map(texteChangement)).toEqual([
      'Femmes sous ARV avec un résultat de charge virale : 0 sur 1 → 1 sur 1',
      'Charge virale supprimée (< 1000 copies/mL) : 0 sur 0 → 1 sur 1',
    ]);
    expect(texteModifieDepuis(envoi)).toBe("modifié depuis l'envoi du 02/12/2026");
    expect([texteChiffresModifies(envoi, 2), texteChiffresModifies(envoi, 1)]).toEqual(["2 chiffres modifiés depuis l'envoi du 02/12/2026", "1 chiffre modifié depuis l'envoi du 02/12/2026"]);
  });

  it('le dernier envoi de la période sert de référence ; la liste gardée est bornée', () => {
    const a = { ...envoyer(CLINIQUE), le: '2026-12-02T09:00:00.000Z' };
    const b = { ...a, le: '2026-12-20T09:00:00.000Z', fichier: 'second.csv' };
    const autre = { ...a, periode: '2026Q4', le: '2026-12-30T09:00:00.000Z' };
    expect(dernierEnvoi([b, autre, a], NOVEMBRE)?.fichier).toBe('second.csv');
    expect(dernierEnvoi([a, b], { type: 'mois', annee: 2026, mois: 10 })).toBeUndefined();
    const beaucoup = Array.from({ length: ENVOIS_MAX }, (_, i) => ({ ...a, fichier: `f${i}` }));
    const garde = ajouterEnvoi(beaucoup, b);
    expect(garde).toHaveLength(ENVOIS_MAX);
    expect([garde[0].fichier, garde[garde.length - 1].fichier]).toEqual(['f1', 'second.csv']);
  });

  it('des envois stockés abîmés sont ignorés un à un, sans planter', () => {
    const bon = envoyer(CLINIQUE);
    const lus = normaliserEnvois([null, 'x', { periode: '202611' }, { ...bon, le: 'pas une date' }, { ...bon, chiffres: { inscrites: { n: -1 }, sous_arv: { n: 2, d: 'x' } } }, bon]);
    expect(lus).toHaveLength(2);
    expect(lus[0].chiffres).toEqual({ sous_arv: { n: 2, d: null } });
    expect(lus[1]).toEqual(bon);
    expect(normaliserEnvois(undefined)).toEqual([]);
  });
});
