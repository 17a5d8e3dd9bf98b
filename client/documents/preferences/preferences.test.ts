// @vitest-environment jsdom
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { enregistrerOrientation, lireOrientations, orientationDe, reinitialiserOrientations } from './orientations';
import {
  compterReglages,
  definirCellule,
  definirColonne,
  definirDensite,
  enregistrerReglagesTableau,
  lireReglagesTableau,
  nettoyerReglages,
  reglagesParDefaut,
  reinitialiserReglagesTableau,
} from './reglagesTableau';

const CLE_O = 'kaloma-doc-orientation-v1';
const CLE_R = 'kaloma-table-align-v1';
const DEFAUTS = { fiche: 'portrait', liste: 'landscape', vierge: 'landscape', contrat: 'portrait', derniere: 'portrait' };

beforeEach(() => {
  localStorage.clear();
  vi.restoreAllMocks();
});

describe('orientations des documents', () => {
  it.each([
    ['rien de stocké', null, DEFAUTS],
    ['JSON illisible', '{pas du json', DEFAUTS],
    ['pas un objet', '"landscape"', DEFAUTS],
    ['valeur invalide : seul ce membre retombe', '{"fiche":"paysage","liste":"portrait"}', { ...DEFAUTS, liste: 'portrait' }],
    ['membres valides gardés', '{"vierge":"portrait","derniere":"landscape","x":1}', { ...DEFAUTS, vierge: 'portrait', derniere: 'landscape' }],
  ])('lecture : %s', (_, stocke, attendu) => {
    if (stocke !== null) localStorage.setItem(CLE_O, stocke);
    expect(lireOrientations()).toEqual(attendu);
  });

  it('enregistrer « vierge » en portrait pose aussi « derniere » et laisse le reste', () => {
    localStorage.setItem(CLE_O, '{"fiche":"landscape"}');
    expect(enregistrerOrientation('vierge', 'portrait')).toEqual({ ...DEFAUTS, fiche: 'landscape', vierge: 'portrait', derniere: 'portrait' });
    expect(JSON.parse(localStorage.getItem(CLE_O) ?? '')).toMatchObject({ vierge: 'portrait', derniere: 'portrait', fiche: 'landscape' });
    enregistrerOrientation('liste', 'portrait');
    enregistrerOrientation('fiche', 'landscape');
    expect(orientationDe('derniere')).toBe('landscape');
    expect(orientationDe('liste')).toBe('portrait');
  });

  it('réinitialiser efface la valeur stockée', () => {
    enregistrerOrientation('fiche', 'landscape');
    expect(reinitialiserOrientations()).toEqual(DEFAUTS);
    expect(localStorage.getItem(CLE_O)).toBeNull();
  });

  it('stockage plein : l\'écriture est ignorée, la valeur est quand même rendue', () => {
    vi.spyOn(Storage.prototype, 'setItem').mockImplementation(() => {
      throw new DOMException('plein', 'QuotaExceededError');
    });
    expect(enregistrerOrientation('liste', 'portrait').liste).toBe('portrait');
    expect(orientationDe('liste')).toBe('landscape');
  });
});

describe('réglages du tableau', () => {
  it.each([
    ['non-objet', 42, reglagesParDefaut()],
    ['tableau', [], reglagesParDefaut()],
    ['densité hors liste', { densiteGlobale: 'large' }, reglagesParDefaut()],
    [
      'entrées nettoyées une à une',
      {
        densiteGlobale: 'confort',
        colonnes: { statut: { h: 'right', v: 'haut', pad: 'compact', x: 1 }, quantite: { h: 'justify', pad: 'large' }, nul: null },
        cellules: { 'a::statut': { v: 'bottom' }, 'b::statut': 'right' },
      },
      { densiteGlobale: 'confort', colonnes: { statut: { h: 'right', pad: 'compact' } }, cellules: { 'a::statut': { v: 'bottom' } } },
    ],
  ])('nettoyerReglages : %s', (_, brut, attendu) => {
    expect(nettoyerReglages(brut)).toEqual(attendu);
  });

  it('une entrée {"h":"justify","pad":"large"} disparaît à la relecture', () => {
    localStorage.setItem(CLE_R, JSON.stringify({ module1: { cellules: { 'x::statut': { h: 'justify', pad: 'large' } } } }));
    expect(lireReglagesTableau('module1')).toEqual(reglagesParDefaut());
  });

  it('enregistrer un module laisse les autres intacts ; texte non JSON = valeurs par défaut', () => {
    enregistrerReglagesTableau('module2', { densiteGlobale: 'compact' });
    const r = enregistrerReglagesTableau('module1', definirColonne(reglagesParDefaut(), 'statut', { h: 'right' }));
    expect(r.colonnes.statut).toEqual({ h: 'right' });
    expect(lireReglagesTableau('module2').densiteGlobale).toBe('compact');
    expect(lireReglagesTableau('module1')).toEqual(r);
    expect(lireReglagesTableau('module3')).toEqual(reglagesParDefaut());
    reinitialiserReglagesTableau('module1');
    expect(lireReglagesTableau('module1')).toEqual(reglagesParDefaut());
    expect(lireReglagesTableau('module2').densiteGlobale).toBe('compact');
    localStorage.setItem(CLE_R, 'cassé{');
    expect(lireReglagesTableau('module2')).toEqual(reglagesParDefaut());
  });

  it('les modifications fusionnent les membres et ne touchent pas la valeur d\'origine', () => {
    const depart = reglagesParDefaut();
    const a = definirCellule(depart, 'id1::statut', { h: 'left' });
    const b = definirCellule(a, 'id1::statut', { v: 'top' });
    expect(b.cellules['id1::statut']).toEqual({ h: 'left', v: 'top' });
    expect(depart.cellules).toEqual({});
    expect(definirColonne(definirColonne(b, 'k', { pad: 'compact' }), 'k', { h: 'center' }).colonnes.k).toEqual({ pad: 'compact', h: 'center' });
  });

  it.each([
    [reglagesParDefaut(), 0],
    [definirDensite(reglagesParDefaut(), 'confort'), 1],
    [definirCellule(definirColonne(definirDensite(reglagesParDefaut(), 'compact'), 'k', { h: 'right' }), 'a::k', { v: 'top' }), 3],
  ])('compterReglages %# → %i', (r, n) => {
    expect(compterReglages(r)).toBe(n);
  });
});
