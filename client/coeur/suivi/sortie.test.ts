import { describe, expect, it } from 'vitest';
import attendu from './aleatoire.attendu.json';
import { genererTables, sortieComplete } from './aleatoire.fixture';
import { numeroJour } from './jours';
import type { Fiche, TablesModules } from './liens';
import { calculerRelances } from './relances';

// Garde des accélérations du calcul : la sortie entière (lignes, raisons, ordre, cascades) sur la cohorte aléatoire du
// banc a été enregistrée avant elles ; toute différence est une règle changée, pas une optimisation.

const AUJOURDHUI = numeroJour('13/12/2026')!;
const PERIODES = [
  { type: 'mois', annee: 2026, mois: 11 },
  { type: 'trimestre', annee: 2026, trimestre: 4 },
  { type: 'trimestre', annee: 2025, trimestre: 3 },
] as const;

describe('relances et cascade de la cohorte aléatoire du banc (2 000 fiches)', () => {
  it('donnent la sortie enregistrée, quel que soit l’ordre de stockage', () => {
    const tables = genererTables(2000);
    expect(sortieComplete(tables, AUJOURDHUI, PERIODES)).toEqual(attendu);
    const renversees: TablesModules = Object.fromEntries(Object.entries(tables).map(([t, fiches]) => [t, [...(fiches ?? [])].reverse()]));
    // Les liens non reconnus suivent l'ordre de stockage : comparés rangés.
    const inverse = sortieComplete(renversees, AUJOURDHUI, PERIODES);
    expect({ ...inverse, nonReconnus: [...inverse.nonReconnus].sort() }).toEqual({ ...attendu, nonReconnus: [...attendu.nonReconnus].sort() });
  });
});

describe('ordre des lignes à retard et motif égaux', () => {
  it('range les codes par la collation française (chiffres un à un, sans accent puis accent, minuscule puis majuscule), puis par fiche', () => {
    // Enfants nés il y a 10 jours, sans prophylaxie ni lien reconnu : une ligne « prophylaxie » chacun, 7 jours de retard.
    const codes: [string, string][] = [
      ['n-01', 'PTME-9'],
      ['n-02', 'Zoé'],
      ['n-03', 'PTME-10'],
      ['n-04', 'zoé'],
      ['n-05', 'élodie-1'],
      ['n-06', 'PTME 5'],
      ['n-07', 'elodie-1'],
      ['n-08', 'ptme-20'],
      ['n-09', 'PTME-2'],
      ['n-10', 'Elodie-1'],
      ['n-11', 'zoe'],
      ['n-12', 'Élodie-1'],
      ['n-13', 'PTME-2'],
      // Même texte que n-05 en lettre et accent séparés : la collation les tient pour égaux, la fiche départage.
      ['n-00', 'e\u0301lodie-1'],
    ];
    const naissances: Fiche[] = codes.map(([id, code]) => ({ id, code_naissance: code, dossier_mere: '', date_accouchement: '03/12/2026', statut: 'Référé pédiatrie' }));
    const { lignes } = calculerRelances({ accouchement_prophylaxie: naissances }, AUJOURDHUI);
    expect(lignes.map((l) => [l.motif, l.joursRetard])).toEqual(codes.map(() => ['prophylaxie', 7]));
    expect(lignes.map((l) => `${l.code} ${l.fiche.id}`)).toEqual([
      'elodie-1 n-07',
      'Elodie-1 n-10',
      'e\u0301lodie-1 n-00',
      'élodie-1 n-05',
      'Élodie-1 n-12',
      'PTME 5 n-06',
      'PTME-10 n-03',
      'PTME-2 n-09',
      'PTME-2 n-13',
      'ptme-20 n-08',
      'PTME-9 n-01',
      'zoe n-11',
      'zoé n-04',
      'Zoé n-02',
    ]);
  });
});
