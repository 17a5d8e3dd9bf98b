import { expect, test } from 'vitest';
import { libelleRole, permissionsDuRole } from './roles';

test.each([
  ['proprietaire', 'Propriétaire', [true, true, true, true, true]],
  ['gestionnaire', 'Gestionnaire', [true, true, false, false, true]],
  ['operateur', 'Opérateur', [true, false, false, false, false]],
  ['lecteur', 'Lecteur', [false, false, false, false, false]],
  ['administrateur', 'Lecteur', [false, false, false, false, false]],
  ['Proprietaire', 'Lecteur', [false, false, false, false, false]],
  ['toString', 'Lecteur', [false, false, false, false, false]],
  [undefined, 'Lecteur', [false, false, false, false, false]],
  [null, 'Lecteur', [false, false, false, false, false]],
])('rôle %s → %s et ses cinq droits', (role, libelle, droits) => {
  const p = permissionsDuRole(role);
  expect([p.peutEcrire, p.peutSupprimer, p.peutGererEquipe, p.peutGererParametres, p.peutVoirAudit]).toEqual(droits);
  expect(libelleRole(role)).toBe(libelle);
});
