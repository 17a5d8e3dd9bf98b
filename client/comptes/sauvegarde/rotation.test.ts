import { expect, test } from 'vitest';
import { nomSauvegardeAuto, sauvegardesASupprimer, semaineIso } from './rotation';

test.each([
  [2026, 12, 28, '2026-S53'],
  [2027, 1, 3, '2026-S53'], // dimanche : même semaine que le lundi 28/12
  [2027, 1, 4, '2027-S01'],
  [2024, 12, 30, '2025-S01'],
  [2026, 6, 15, '2026-S25'],
])('semaine ISO du %i-%i-%i : %s', (a, m, j, attendu) => {
  expect(semaineIso(a, m, j)).toBe(attendu);
});

test('à cheval sur deux années, plusieurs fichiers par jour : la plus récente par jour, puis par semaine', () => {
  const nom = (a: number, m: number, j: number, h = 8) => nomSauvegardeAuto(new Date(a, m - 1, j, h, 0, 0));
  // 12 jours consécutifs du 24/12/2026 au 04/01/2027, deux fichiers le 04/01, plus trois anciens.
  const jours = Array.from({ length: 12 }, (_, i) => new Date(2026, 11, 24 + i));
  const noms = [
    ...jours.map((d) => nom(d.getFullYear(), d.getMonth() + 1, d.getDate())),
    nom(2027, 1, 4, 18),
    nom(2026, 11, 2),
    nom(2026, 11, 3),
    nom(2026, 10, 1),
    'ptm-sauvegarde-1765700000000.kaloma.json',
  ];
  const gardes = new Set(noms.filter((n) => !sauvegardesASupprimer(noms).includes(n)));
  // Jours : 29/12 → 04/01 (le 04/01 à 18 h) ; semaines plus anciennes : 2026-S53 entamée (28/12), S52 (27/12),
  // la semaine du lundi 02/11 (le 03/11, plus récent), celle du 01/10 ; le fichier manuel n'est jamais proposé.
  expect([...gardes].sort()).toEqual(
    [nom(2027, 1, 4, 18), nom(2027, 1, 3), nom(2027, 1, 2), nom(2027, 1, 1), nom(2026, 12, 31), nom(2026, 12, 30), nom(2026, 12, 29), nom(2026, 12, 28), nom(2026, 12, 27), nom(2026, 11, 3), nom(2026, 10, 1), 'ptm-sauvegarde-1765700000000.kaloma.json'].sort(),
  );
});
