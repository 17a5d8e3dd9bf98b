import { describe, expect, test } from 'vitest';
import type { FicheModule } from '../../coeur/stockage/types';
import { fusionnerPaquet } from './fusion';

const T = 'dossiers_meres_ptme';
const fiche = (id: string, version: number | undefined, champs: Record<string, unknown> = {}): FicheModule =>
  ({
    id,
    op_uuid: `op-${id}-${version}`,
    ...(version === undefined ? {} : { version_enregistrement: version }),
    cree_le: '2026-01-01T00:00:00.000Z',
    modifie_le: '2026-01-02T00:00:00.000Z',
    est_exemple: false,
    est_formation: false,
    statut: 'Suivie',
    ...champs,
  }) as FicheModule;

type Issue = 'ajoute' | 'remplace' | 'conflit' | 'ignore';

function issueDe(locale: FicheModule | null, entrante: FicheModule): Issue {
  const r = fusionnerPaquet(locale ? [locale] : [], [entrante], T);
  const issues: Issue[] = [
    ...r.ajoutes.map((): Issue => 'ajoute'),
    ...r.remplaces.map((): Issue => 'remplace'),
    ...r.conflits.map((): Issue => 'conflit'),
  ];
  expect(issues.length).toBeLessThanOrEqual(1);
  return issues[0] ?? 'ignore';
}

describe('fusion d’une table reçue', () => {
  test.each<[string, FicheModule | null, FicheModule, Issue]>([
    ['absente localement', null, fiche('a', 3), 'ajoute'],
    ['version reçue plus grande', fiche('a', 2, { statut: 'X' }), fiche('a', 3), 'remplace'],
    ['version reçue plus grande que une absente', fiche('a', undefined), fiche('a', 1), 'remplace'],
    ['versions égales, même contenu', fiche('a', 2), fiche('a', 2), 'ignore'],
    ['versions absentes des deux côtés, même contenu', fiche('a', undefined), fiche('a', undefined), 'ignore'],
    ['versions absentes des deux côtés, contenus différents', fiche('a', undefined), fiche('a', undefined, { statut: 'Y' }), 'conflit'],
    ['versions égales, un champ diffère', fiche('a', 2), fiche('a', 2, { statut: 'Perdue de vue' }), 'conflit'],
    ['seuls modifie_le et op_uuid diffèrent', fiche('a', 2), fiche('a', 2, { modifie_le: '2027-01-01T00:00:00.000Z', op_uuid: 'autre' }), 'ignore'],
    ['cree_le diffère', fiche('a', 2), fiche('a', 2, { cree_le: '2025-01-01T00:00:00.000Z' }), 'conflit'],
    ['membre présent chez la locale seulement', fiche('a', 2, { observations: 'note' }), fiche('a', 2), 'conflit'],
    ['membre présent chez la reçue seulement, même nul', fiche('a', 2), fiche('a', 2, { observations: null }), 'conflit'],
    ['nombre et texte de même écriture diffèrent', fiche('a', 2, { quantite: 4 }), fiche('a', 2, { quantite: '4' }), 'conflit'],
    ['version reçue plus petite, contenu différent', fiche('a', 5), fiche('a', 4, { statut: 'Z' }), 'ignore'],
  ])('%s', (_cas, locale, entrante, attendue) => {
    expect(issueDe(locale, entrante)).toBe(attendue);
  });

  test('ordre du paquet, fiche reçue gardée entière, conflit complet avec la fiche locale', () => {
    const locales = [fiche('b', 1), fiche('c', 2)];
    const recues = [fiche('c', 2, { statut: 'Décédée' }), fiche('n2', 1), fiche('b', 4, { nouveau: 1 }), fiche('n1', 1)];
    const r = fusionnerPaquet(locales, recues, T);
    expect(r.ajoutes.map((f) => f.id)).toEqual(['n2', 'n1']);
    expect(r.remplaces).toEqual([recues[2]]);
    expect(r.conflits).toEqual([{ table: T, id: 'c', local: locales[1], distant: recues[0], source: 'paquet' }]);
  });
});
