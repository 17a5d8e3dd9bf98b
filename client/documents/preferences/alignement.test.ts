import { describe, expect, it } from 'vitest';
import { compterReglages, definirDensite, reglagesParDefaut } from './reglagesTableau';
import { appliquerChoix, libelleBoutonAlignement, texteCible, type CibleAlignement } from './useAlignementTableau';

const cellule: CibleAlignement = { idLigne: 'f1', cle: 'statut', entete: false, libelleColonne: 'Statut cohorte', position: 3 };
const entete: CibleAlignement = { idLigne: '__header__', cle: 'statut', entete: true, libelleColonne: 'Statut cohorte', position: 0 };

describe('barre d\'alignement', () => {
  it.each([
    [null, 'Cliquez sur une cellule du tableau'],
    [entete, 'En-tête · Statut cohorte'],
    [cellule, 'Ligne 3 · Statut cohorte'],
  ])('pastille de cible %#', (cible, texte) => expect(texteCible(cible)).toBe(texte));

  it('bouton : « Alignement », suivi du nombre de réglages quand il y en a', () => {
    expect(libelleBoutonAlignement(compterReglages(reglagesParDefaut()))).toBe('Alignement');
    expect(libelleBoutonAlignement(compterReglages(definirDensite(reglagesParDefaut(), 'confort')))).toBe('Alignement (1)');
  });

  it('sans cible, seul un choix de marges agit, sur la densité globale', () => {
    const r = reglagesParDefaut();
    expect(appliquerChoix(r, null, 'cellule', 'h', 'right')).toBeNull();
    expect(appliquerChoix(r, null, 'colonne', 'pad', 'compact')).toEqual({ ...r, densiteGlobale: 'compact' });
  });

  it.each([
    ['cellule du corps, portée Cellule', cellule, 'cellule' as const, { cellules: { 'f1::statut': { h: 'right' } }, colonnes: {} }],
    ['en-tête, portée Cellule', entete, 'cellule' as const, { cellules: { '__header__::statut': { h: 'right' } }, colonnes: {} }],
    ['cellule du corps, portée Colonne', cellule, 'colonne' as const, { cellules: {}, colonnes: { statut: { h: 'right' } } }],
  ])('%s', (_, cible, portee, attendu) => {
    expect(appliquerChoix(reglagesParDefaut(), cible, portee, 'h', 'right')).toEqual({ densiteGlobale: 'normal', ...attendu });
  });
});
