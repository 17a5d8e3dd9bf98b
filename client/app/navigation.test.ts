import { describe, expect, test } from 'vitest';
import type { Permissions } from '../coeur/droits/roles';
import { permissionsDuRole } from '../coeur/droits/roles';
import { destinationAutorisee } from './garde';
import { allerVers, depiler, ouvrirModule, type EtatNavigation } from './navigation';
import { TAILLE_MAX_PILE } from './pileRetour';

const depart: EtatNavigation = { ecran: 'accueil', moduleId: 'module1', pile: [] };

function vue(e: EtatNavigation | null): string {
  if (!e) return 'rien';
  return e.ecran === 'module' ? e.moduleId : e.ecran;
}

describe('pile de retour', () => {
  test('accueil → module 1 → module 2 → journal, puis retour trois fois ; un quatrième retour ne fait rien', () => {
    let e = allerVers(ouvrirModule(ouvrirModule(depart, 'module1'), 'module2'), 'journal');
    const vues: string[] = [];
    for (let i = 0; i < 3; i++) {
      const suivant = depiler(e);
      vues.push(vue(suivant));
      if (suivant) e = suivant;
    }
    expect(vues).toEqual(['module2', 'module1', 'accueil']);
    expect(depiler(e)).toBeNull();
  });

  test('après 41 navigations sans passer par l’accueil, seules les 40 dernières entrées restent', () => {
    let e = depart;
    for (let i = 0; i < 41; i++) e = ouvrirModule(e, `module${(i % 5) + 1}`);
    expect(e.pile).toHaveLength(TAILLE_MAX_PILE);
    // 41 entrées empilées : l'accueil de départ, la plus ancienne, est tombé.
    expect(e.pile[0]).toEqual({ ecran: 'module', moduleId: 'module1' });
    expect(e.pile[39]).toEqual({ ecran: 'module', moduleId: 'module5' });
  });

  test('accueil et drapeau de réinitialisation vident la pile ; une entrée égale n’est pas empilée', () => {
    const e = allerVers(ouvrirModule(depart, 'module3'), 'aide');
    expect(allerVers(e, 'accueil').pile).toEqual([]);
    expect(allerVers(e, 'apropos', true).pile).toEqual([]);
    expect(ouvrirModule(ouvrirModule(depart, 'module3'), 'module3').pile).toEqual([{ ecran: 'accueil' }]);
    expect(allerVers(e, 'aide').pile).toEqual(e.pile);
  });

  test('pile vide hors accueil : le retour mène à l’accueil', () => {
    expect(depiler({ ecran: 'apropos', moduleId: 'module1', pile: [] })).toEqual({ ecran: 'accueil', moduleId: 'module1', pile: [] });
  });
});

test('garde de permission : équipe, journal et paramètres selon le rôle, jamais en mode collaborateur', () => {
  const lignes: [string, Permissions, boolean, boolean[]][] = [
    ['proprietaire', permissionsDuRole('proprietaire'), false, [true, true, true, true]],
    ['proprietaire collaborateur', permissionsDuRole('proprietaire'), true, [false, false, false, true]],
    ['gestionnaire', permissionsDuRole('gestionnaire'), false, [false, true, false, true]],
    ['lecteur', permissionsDuRole('lecteur'), false, [false, false, false, true]],
  ];
  for (const [, permissions, collaborateur, attendu] of lignes) {
    expect((['equipe', 'journal', 'parametres', 'aide'] as const).map((ecran) => destinationAutorisee(ecran, permissions, collaborateur))).toEqual(attendu);
  }
});
