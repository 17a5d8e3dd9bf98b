import { describe, expect, it } from 'vitest';
import { catalogue, module1, module2 } from '../../coeur/catalogue';
import { aujourdhuiFr } from '../../coeur/champs/dates';
import { definirCellule, definirColonne, definirDensite, reglagesParDefaut } from '../preferences/reglagesTableau';
import { resoudreAlignement } from './alignement';
import { definitionPdfTableau } from './definitionTableau';
import { colonnesDocument, construireDocumentModule, documentVierge, type ContexteDocuments } from './documentsModule';
import { structureTest } from './essais/fixtures';

const ctx: ContexteDocuments = { module: module1, structure: structureTest, devise: 'FCFA' };

const fiche = {
  id: 'a1b2c3d4-e5f6-4a00-8000-000000000001',
  code_patiente: 'PTME-2026-001',
  date_inclusion: '10/06/2026',
  terme_prevu: '18/12/2026',
  identifiant_anonymise: 'Patiente M.N. <28 ans> & "X"',
  centre_suivi: 'CSI Maternité Makelekele',
  stade_clinique: 'Stade 1 — Asymptomatique',
  quantite: 4,
  prix_unitaire: 2500,
  montant_total: 10000,
  montant_verse: 0,
  reste_a_payer: 10000,
  statut: 'Sous ARV stabilisée',
  observations: '  Charge virale indétectable  ',
};
const autre = { ...fiche, id: 'ffffffff-0000-4000-8000-000000000002', code_patiente: 'PTME-2026-002' };

describe('colonnesDocument', () => {
  it('portrait : les six colonnes de liste ; paysage : trois champs de plus, sans zone de texte', () => {
    expect(colonnesDocument(module1, 'portrait')).toEqual(module1.colonnes);
    expect(colonnesDocument(module1, 'landscape')).toEqual([...module1.colonnes, 'centre_suivi', 'stade_clinique', 'quantite']);
    for (const m of catalogue) {
      const cles = colonnesDocument(m, 'landscape');
      expect(cles).toHaveLength(9);
      expect(new Set(cles).size).toBe(9);
      expect(cles.some((k) => m.champs.find((c) => c.cle === k)?.type === 'textarea')).toBe(false);
    }
  });
});

describe('document « fiche »', () => {
  it('portrait : une ligne par champ, montants formatés, textes rognés, « — » pour le vide', () => {
    const doc = construireDocumentModule(ctx, [fiche], 'Dossier mère', 'portrait', 'fiche');
    expect(doc.entetes).toEqual(['Rubrique', 'Information enregistrée']);
    expect(doc.largeursColonnes).toEqual(['34%', '66%']);
    expect(doc.lignes).toHaveLength(module1.champs.length);
    expect(doc.lignes[7]).toEqual(['Dotation kit CPN', '2 500 FCFA']);
    expect(doc.lignes[8]).toEqual(['Valeur prise en charge', '10 000 FCFA']);
    expect(doc.lignes[12][1]).toBe('Charge virale indétectable');
    expect(doc).toMatchObject({ reference: 'PTME-2026-001', signable: true, dateDocument: aujourdhuiFr() });
    expect(doc.densiteTableau).toBeUndefined();
    expect(doc.alignementsCellules).toBeUndefined();
    expect((definitionPdfTableau(doc).defaultStyle as { fontSize: number }).fontSize).toBe(9);
  });

  it('fiche toute vide : « — » partout sauf les montants à 0 avec la devise ; référence = début de l\'id', () => {
    const doc = construireDocumentModule({ ...ctx, devise: 'CDF' }, [{ id: fiche.id }], 'Dossier mère', 'portrait', 'fiche');
    const valeurs = Object.fromEntries(doc.lignes.map(([l, v]) => [l, v]));
    expect(valeurs['Dotation kit CPN']).toBe('0 CDF');
    expect(valeurs['Ticket patiente (0)']).toBe('0 CDF');
    expect(valeurs['N° cohorte PTME']).toBe('—');
    expect(valeurs['CPN réalisées']).toBe('—');
    expect(doc.reference).toBe('a1b2c3d4');
  });

  it('paysage : paires en deux moitiés ; un nombre impair de champs finit par deux cases vides', () => {
    const doc = construireDocumentModule(ctx, [fiche], 'Dossier mère', 'landscape', 'fiche');
    expect(module1.champs.length % 2).toBe(1);
    expect(doc.entetes).toEqual(['Rubrique', 'Information', 'Rubrique', 'Information']);
    expect(doc.largeursColonnes).toEqual(['19%', '31%', '19%', '31%']);
    expect(doc.lignes).toHaveLength(7);
    expect(doc.lignes[0]).toEqual(['N° cohorte PTME', 'PTME-2026-001', 'Dotation kit CPN', '2 500 FCFA']);
    expect(doc.lignes[6]).toEqual(['CPN réalisées', '4', '', '']);
  });

  it('le type « fiche » avec plusieurs fiches donne une liste', () => {
    expect(construireDocumentModule(ctx, [fiche, autre], 'T', 'portrait', 'fiche').entetes).toHaveLength(6);
  });
});

describe('document « liste »', () => {
  it('paysage : neuf colonnes, libellés complets, texte 8 pt ; portrait : six colonnes, 8,2 pt', () => {
    const paysage = construireDocumentModule(ctx, [fiche, autre], 'État', 'landscape', 'liste');
    expect(paysage.entetes).toHaveLength(9);
    expect(paysage.entetes[4]).toBe('Valeur prise en charge');
    const corps = definitionPdfTableau(paysage).content as { table?: { body: { fontSize: number }[][] } }[];
    expect(corps.find((c) => c.table)?.table?.body[1][0].fontSize).toBe(8);
    const portrait = construireDocumentModule(ctx, [fiche, autre], 'État', 'portrait', 'liste');
    expect(portrait.entetes).toHaveLength(6);
    expect((definitionPdfTableau(portrait).content as { table?: { body: { fontSize: number }[][] } }[]).find((c) => c.table)?.table?.body[0][0].fontSize).toBe(8.2);
    expect(portrait.lignes[0]).toEqual(['PTME-2026-001', '10/06/2026', '18/12/2026', 'Patiente M.N. <28 ans> & "X"', '10 000 FCFA', 'Sous ARV stabilisée']);
  });

  it('« Réf. » seulement pour une seule fiche', () => {
    expect(construireDocumentModule(ctx, [fiche], 'T', 'landscape', 'liste').reference).toBe('PTME-2026-001');
    expect(construireDocumentModule(ctx, [fiche, autre], 'T', 'landscape', 'liste').reference).toBeUndefined();
  });

  it('alignements résolus par défaut : dates, codes et identifiants centrés, montants à droite', () => {
    const doc = construireDocumentModule(ctx, [fiche], 'T', 'portrait', 'liste');
    expect(doc.alignements).toEqual(['center', 'center', 'center', 'center', 'right', 'center']);
    expect(doc.alignementsCellules?.[0].map((a) => [a.v, a.pad])).toEqual(Array(6).fill(['middle', 'normal']));
    expect(doc.densiteTableau).toBe('normal');
  });

  it('un réglage de colonne vaut pour l\'en-tête et toutes les cellules, sauf celle qui a le sien', () => {
    let r = definirColonne(reglagesParDefaut(), 'identifiant_anonymise', { h: 'right' });
    r = definirCellule(r, `${autre.id}::identifiant_anonymise`, { h: 'center', pad: 'compact' });
    r = definirDensite(r, 'confort');
    const doc = construireDocumentModule({ ...ctx, reglages: r }, [fiche, autre], 'T', 'portrait', 'liste');
    expect(doc.alignements[3]).toBe('right');
    expect(doc.alignementsCellules?.map((l) => l[3])).toEqual([
      { h: 'right', v: 'middle', pad: 'confort' },
      { h: 'center', v: 'middle', pad: 'compact' },
    ]);
    expect(doc.densiteTableau).toBe('confort');
  });
});

describe('resoudreAlignement', () => {
  it.each([
    ['sans réglage', null, 'x', 'date_inclusion', 'date', { h: 'center', v: 'middle', pad: 'normal' }],
    ['montant par défaut', undefined, 'x', 'prix_unitaire', 'montant', { h: 'right', v: 'middle', pad: 'normal' }],
    ['densité globale', definirDensite(reglagesParDefaut(), 'compact'), 'x', 'centre_suivi', 'texte', { h: 'left', v: 'middle', pad: 'compact' }],
    ['colonne', definirColonne(reglagesParDefaut(), 'k', { v: 'top' }), 'x', 'k', 'texte', { h: 'left', v: 'top', pad: 'normal' }],
    [
      'cellule d\'en-tête devant la colonne',
      definirCellule(definirColonne(reglagesParDefaut(), 'k', { h: 'right', pad: 'confort' }), '__header__::k', { h: 'center' }),
      '__header__',
      'k',
      'texte',
      { h: 'center', v: 'middle', pad: 'confort' },
    ],
  ] as const)('%s', (_, reglages, ligne, cle, type, attendu) => {
    expect(resoudreAlignement(reglages, ligne, cle, type)).toEqual(attendu);
  });
});

describe('fiche vierge', () => {
  it.each([
    ['portrait', 8, 12, 5],
    ['landscape', 11, 10, 8],
  ] as const)('%s : %i colonnes, %i lignes numérotées', (o, colonnes, lignes, champs) => {
    const doc = documentVierge(module2, structureTest, o);
    expect(doc.entetes).toHaveLength(colonnes);
    expect(doc.entetes[0]).toBe('Repère');
    expect(doc.entetes.slice(-2)).toEqual(['Reporté', 'Réf. app']);
    expect(doc.lignes).toHaveLength(lignes);
    expect(doc.lignes.map((l) => l[0])).toEqual(Array.from({ length: lignes }, (_, i) => String(i + 1)));
    expect(doc.lignes[0]).toEqual(['1', ...Array(champs).fill(''), '[ ]', '']);
    expect(doc).toMatchObject({ titre: `Fiche de saisie vierge — ${module2.nom}`, signable: false, densiteTableau: 'normal' });
    expect(new Set(doc.alignements)).toEqual(new Set(['left']));
  });

  it('les champs calculés sont sautés', () => {
    const doc = documentVierge(module1, structureTest, 'landscape');
    expect(doc.entetes).not.toContain('Valeur prise en charge');
    expect(doc.entetes).toContain('Dotation kit CPN');
  });
});
