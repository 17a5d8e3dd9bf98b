import { describe, expect, test } from 'vitest';
import { compatibleDemiColonne, largeurEstimeeEm } from './largeur';
import { agencementMobile, apparierMobile } from './mobile';
import { catalogue, module1, module2 } from '../../catalogue';
import { profilLargeur } from './profil';
import { repartirPourcentages } from './pourcentages';
import { agencementFormulaire } from './lignes';
import type { ChampAgencable } from './types';

describe('largeurEstimeeEm', () => {
  test.each([
    ['Dotation kit CPN (FCFA) *', 12.62],
    ['', 0],
    ['MW@#%', 4.6],
    ['ÀÉÜ', 2.04],
    ['mw', 1.56],
    ['il1!', 1.28],
    ['frtj-/', 2.52],
    ['é', 0.56],
  ])('%j mesure %d em', (texte, attendu) => {
    expect(largeurEstimeeEm(texte)).toBe(attendu);
  });
});

describe('compatibleDemiColonne', () => {
  const champ = (type: string, extra: Partial<ChampAgencable> = {}): ChampAgencable => ({ cle: 'x', libelle: 'X', type, ...extra });
  test.each([
    [champ('date'), 8.6, true],
    [champ('date'), 8.62, false],
    [champ('textarea'), 2, false],
    [champ('texte'), 2, false],
    [champ('texte', { court: true }), 2, true],
    [champ('select', { options: ['a'.repeat(20), 'b'] }), 2, true],
    [champ('select', { options: ['a'.repeat(21)] }), 2, false],
    [champ('statut', { options: ['a'.repeat(40)] }), 2, true],
  ])('%j à %d em → %s', (c, largeur, attendu) => {
    expect(compatibleDemiColonne(c, largeur)).toBe(attendu);
  });
});

describe('apparierMobile', () => {
  test('seuls deux compatibles consécutifs partagent une ligne ; un isolé reste plein', () => {
    const r = apparierMobile([
      { cle: 'a', compatible: true },
      { cle: 'b', compatible: false },
      { cle: 'c', compatible: true },
      { cle: 'd', compatible: true },
      { cle: 'e', compatible: true },
      { cle: 'f', compatible: true },
      { cle: 'g', compatible: true },
    ]);
    expect(r).toEqual({ a: 'full', b: 'full', c: 'half', d: 'half', e: 'half', f: 'half', g: 'full' });
  });
});

describe('repartirPourcentages', () => {
  test.each([
    [[], []],
    [[40], [100]],
    [[30, 30, 30, 20], [28, 27, 27, 18]],
    [[20, 20, 30], [29, 28, 43]],
    [[10, 20, 20, 20], [14, 29, 29, 28]],
    [[30, 20, 10, 20], [38, 25, 12, 25]],
    [[40, 40, 20, 10], [36, 36, 18, 10]],
    [[50, 50], [50, 50]],
    [[0, 0, 0], [34, 33, 33]],
    [[100, 1, 1, 1], [93, 10, 10, 10]],
  ])('%j → %j', (poids, attendu) => {
    const r = repartirPourcentages(poids);
    expect(r).toEqual(attendu);
  });
});

const f = (cle: string, type: string, libelle = cle, extra: Partial<ChampAgencable> = {}): ChampAgencable => ({ cle, libelle, type, ...extra });

describe('profilLargeur', () => {
  test.each([
    [f('observations', 'texte'), 'pleine_largeur'],
    [f('note_long', 'texte'), 'pleine_largeur'],
    [f('notelong', 'texte'), 'pleine_largeur'],
    [f('protocole_arv', 'select', 'Schéma', { options: ['a'] }), 'pleine_largeur'],
    [f('programme_detail', 'texte'), 'pleine_largeur'],
    [f('x', 'textarea'), 'pleine_largeur'],
    [f('quantite', 'entier'), 'compact'],
    [f('nb_enfants', 'texte'), 'compact'],
    [f('nb_', 'texte'), 'genereux'],
    [f('poids', 'texte', 'Age de la mère'), 'compact'],
    [f('poids', 'texte', 'Âge de la mère'), 'genereux'],
    [f('poids', 'texte', 'Page de garde'), 'genereux'],
    [f('pointure', 'entier'), 'compact'],
    [f('annee_naissance', 'entier'), 'genereux'],
    [f('prix_unitaire', 'montant'), 'modere'],
    [f('montant_total', 'calcule'), 'modere'],
    [f('date_inclusion', 'date'), 'modere'],
    [f('statut', 'statut'), 'modere'],
    [f('code_patiente', 'texte'), 'modere'],
    [f('num', 'texte'), 'modere'],
    [f('numerotation', 'texte', 'Numérotation'), 'modere'],
    [f('stade_clinique', 'select', 'Stade', { options: ['Stade 1 — Asymptomatique'] }), 'modere'],
    [f('prophylaxie_enfant', 'select', 'P', { options: ['Bithérapie AZT + NVP 6 à 12 semaines'] }), 'genereux'],
    [f('centre_choix', 'select', 'C', { options: ['a'] }), 'genereux'],
    [f('nom_complet', 'texte'), 'etendu'],
    [f('x', 'texte', 'Nom complet du père'), 'etendu'],
    [f('intervenante_nom', 'texte'), 'genereux'],
    [f('centre_suivi', 'texte'), 'genereux'],
    [f('x', 'texte', "Adresse d'habitation"), 'genereux'],
    [f('identifiant_anonymise', 'texte'), 'modere'],
    [f('x', 'texte', 'Téléphone'), 'modere'],
    [f('x', 'texte', 'Libre', { court: true }), 'modere'],
    [f('dossier_patiente', 'texte'), 'genereux'],
  ])('%j → %s', (champ, attendu) => {
    expect(profilLargeur(champ).profil).toBe(attendu);
  });
});

describe('agencementFormulaire', () => {
  const resume = (champs: ChampAgencable[]) => {
    const r = agencementFormulaire(champs);
    const lignes: number[][] = [];
    for (const c of champs) (lignes[r[c.cle].ligneIndex] ??= []).push(r[c.cle].pourcentage);
    return lignes;
  };
  // 40 = etendu, 30 = genereux, 20 = modere, 10 = compact
  const e = (n: string) => f(`nom_complet_${n}`, 'texte');
  const g = (n: string) => f(`centre_${n}`, 'texte');
  const m = (n: string) => f(`date_${n}`, 'date');
  const c = (n: string) => f(`nb_${n}`, 'entier');

  test('un champ isolé de poids 10 remonte dans la ligne précédente (somme ≤ 115)', () => {
    expect(resume([e('a'), e('b'), m('c'), c('d')])).toEqual([[36, 36, 18, 10]]);
  });
  test('un champ isolé de poids 30 récupère le dernier champ de la ligne précédente', () => {
    expect(resume([e('a'), e('b'), m('c'), g('d')])).toEqual([[50, 50], [40, 60]]);
  });
  test('une zone de texte seule occupe une ligne à 100 %', () => {
    expect(agencementFormulaire([f('notes', 'textarea')])).toEqual({
      notes: { cle: 'notes', profil: 'pleine_largeur', poidsBase: 100, ligneIndex: 0, pourcentage: 100 },
    });
  });
  test('une ligne pleine largeur ne reçoit jamais de voisin, et au plus quatre champs par ligne', () => {
    expect(resume([f('observations', 'textarea'), c('a')])).toEqual([[100], [100]]);
    expect(resume([c('a'), c('b'), c('c'), c('d'), c('e'), c('f')])).toEqual([[25, 25, 25, 25], [50, 50]]);
  });
});

describe('formulaires réels du catalogue', () => {
  const lignesDe = (champs: readonly ChampAgencable[]) => {
    const r = agencementFormulaire(champs);
    const lignes: string[][] = [];
    for (const c of champs) (lignes[r[c.cle].ligneIndex] ??= []).push(`${c.cle}:${r[c.cle].pourcentage}`);
    return lignes;
  };

  test('module1 sur bureau : quatre lignes', () => {
    expect(lignesDe(module1.champs)).toEqual([
      ['code_patiente:25', 'date_inclusion:25', 'terme_prevu:25', 'identifiant_anonymise:25'],
      ['centre_suivi:38', 'stade_clinique:25', 'quantite:12', 'prix_unitaire:25'],
      ['montant_total:25', 'montant_verse:25', 'reste_a_payer:25', 'statut:25'],
      ['observations:100'],
    ]);
  });

  test('module2 : le protocole ARV (liste) prend une ligne entière', () => {
    const r = agencementFormulaire(module2.champs);
    expect(r.protocole_arv).toMatchObject({ profil: 'pleine_largeur', pourcentage: 100 });
  });

  test('module1 sur téléphone : seuls le solde et le statut sont appariés', () => {
    const r = agencementMobile(module1.champs, 'FCFA');
    const moities = Object.entries(r).filter(([, v]) => v === 'half').map(([k]) => k);
    expect(moities).toEqual(['reste_a_payer', 'statut']);
    expect(Object.keys(r)).toHaveLength(module1.champs.length);
  });

  test.each(catalogue.map((m) => [m.id, m] as const))('%s : chaque ligne de bureau fait 100 % et au plus 4 champs', (_id, m) => {
    const r = agencementFormulaire(m.champs);
    const sommes = new Map<number, number[]>();
    for (const e of Object.values(r)) sommes.set(e.ligneIndex, [...(sommes.get(e.ligneIndex) ?? []), e.pourcentage]);
    for (const pct of sommes.values()) {
      expect(pct.reduce((a, b) => a + b, 0)).toBe(100);
      expect(pct.length).toBeLessThanOrEqual(4);
    }
  });
});
