import { describe, expect, it } from 'vitest';
import type { Content, ContentColumns, ContentStack, ContentTable, ContentText, TableCell, TDocumentDefinitions } from 'pdfmake/interfaces';
import { definitionPdfTableau, margeVerticale, taillePoliceTableau } from './definitionTableau';
import { geometrieA4 } from './geometrie';
import type { DocumentA4, Orientation, StructureDocument } from './types';
import { documentTest, PNG_1PX, structureTest } from './essais/fixtures';

const contenu = (d: TDocumentDefinitions) => d.content as Content[];
const tableauDe = (d: TDocumentDefinitions) => contenu(d).find((c) => typeof c === 'object' && 'table' in c) as ContentTable;
interface Disposition {
  hLineWidth(i: number, n: unknown): number;
  vLineWidth(i: number, n: unknown): number;
  hLineColor(i: number, n: unknown, c: number): string;
  vLineColor(i: number, n: unknown, c: number): string;
  paddingLeft(i: number, n: unknown): number;
  paddingRight(i: number, n: unknown): number;
  paddingTop(i: number, n: unknown): number;
  paddingBottom(i: number, n: unknown): number;
}
const disposition = (t: ContentTable) => t.layout as unknown as Disposition;
const cellule = (c: TableCell) => c as ContentText & { fillColor?: string; margin?: number[] };
/** Textes du bloc de signature, dans l'ordre. */
function textesSignature(d: TDocumentDefinitions): string[] {
  const bloc = contenu(d)[5] as ContentStack;
  const colonnes = (bloc.stack[0] as ContentColumns).columns;
  return ((colonnes[1] as ContentStack).stack as ContentText[]).filter((c) => 'text' in c).map((c) => String(c.text));
}

describe('definitionPdfTableau', () => {
  it.each<[Orientation, number, string]>([
    ['portrait', 9, 'A4 Portrait · Page 2 sur 3'],
    ['landscape', 8.5, 'A4 Paysage · Page 2 sur 3'],
  ])('page A4 %s : marges, police par défaut et pied de page', (orientation, taille, pied) => {
    const d = definitionPdfTableau(documentTest({ orientation }));
    expect(d.pageSize).toBe('A4');
    expect(d.pageOrientation).toBe(orientation);
    expect(d.pageMargins).toEqual([28, 28, 28, 42]);
    expect(d.defaultStyle).toMatchObject({ font: 'Roboto', fontSize: taille, color: '#111318' });
    const footer = d.footer as (p: number, n: number) => ContentText;
    expect(footer(2, 3)).toMatchObject({ text: pied, alignment: 'right', fontSize: 7.5, margin: [28, 8, 28, 16] });
    // Bande de couleur : 74 % marine, le reste en or, sur toute la largeur utile.
    const bande = (contenu(d)[0] as { canvas: { x: number; w: number; color: string }[] }).canvas;
    const W = geometrieA4(orientation).largeurUtilePt;
    expect(bande.map((r) => [r.x, r.w, r.color])).toEqual([
      [0, Math.round(W * 0.74), '#1D3F91'],
      [Math.round(W * 0.74), W - Math.round(W * 0.74), '#E8A808'],
    ]);
  });

  it('une orientation absente vaut portrait', () => {
    expect(definitionPdfTableau(documentTest({ orientation: undefined })).pageOrientation).toBe('portrait');
  });

  it('en-tête : nom et niveaux non vides à gauche, mentions, « Réf. : » et date à droite', () => {
    const entete = contenu(definitionPdfTableau(documentTest()))[1] as ContentColumns;
    expect(entete.columnGap).toBe(10);
    expect((entete.columns[0] as ContentStack).stack).toEqual([
      'CSI Maternité <Makélékélé> & "Fils"',
      'Ministère de la Santé',
      'District sanitaire n° 3',
    ]);
    expect((entete.columns[1] as ContentStack & { width: number }).width).toBe(108);
    expect((entete.columns[2] as ContentStack).stack).toEqual([
      'République du Congo',
      'Devise : FCFA (XAF)',
      'Réf. : PTME-2026-001',
      'Date : 13/12/2026',
    ]);
    const sansRef = contenu(definitionPdfTableau(documentTest({ reference: '' })))[1] as ContentColumns;
    expect(((sansRef.columns[2] as ContentStack).stack as string[]).some((l) => l.startsWith('Réf.'))).toBe(false);
  });

  it('logo seulement quand il est demandé et présent', () => {
    const logo = PNG_1PX;
    const centre = (s: Partial<StructureDocument>) =>
      ((contenu(definitionPdfTableau(documentTest({ structure: { ...structureTest, ...s } })))[1] as ContentColumns)
        .columns[1] as ContentStack).stack[0];
    expect(centre({ afficherLogo: true, logoDataUrl: logo })).toMatchObject({ image: logo, fit: [96, 54] });
    expect(centre({ afficherLogo: false, logoDataUrl: logo })).toEqual({ text: '' });
    expect(centre({ afficherLogo: true })).toEqual({ text: '' });
  });

  it('titre en majuscules, accents compris', () => {
    const titre = contenu(definitionPdfTableau(documentTest({ titre: 'État — sélection' })))[3] as ContentText;
    expect(titre).toMatchObject({ text: 'ÉTAT — SÉLECTION', style: 'titre', alignment: 'center' });
  });

  it.each<[Orientation, number, number]>([
    ['portrait', 5, 9],
    ['portrait', 6, 8.2],
    ['landscape', 7, 8.5],
    ['landscape', 8, 8],
    ['landscape', 0, 8.5],
  ])('taille des cellules en %s avec %i colonnes : %s pt', (o, n, taille) => {
    expect(taillePoliceTableau(o, n)).toBe(taille);
  });

  it('tableau : en-tête répété, lignes insécables, zébrage des lignes paires, alignements', () => {
    const t = tableauDe(
      definitionPdfTableau(
        documentTest({
          alignementsEntetes: [{ h: 'right' }],
          alignementsCellules: [[], [{ h: 'center' }]],
        }),
      ),
    );
    expect(t.table.headerRows).toBe(1);
    expect(t.table.dontBreakRows).toBe(true);
    expect(t.table.widths).toEqual(['*', '*', '*']);
    const [entete, l1, l2, l3] = t.table.body.map((l) => l.map(cellule));
    expect(entete.map((c) => [c.alignment, c.bold, c.color, c.fillColor])).toEqual([
      ['right', true, '#FFFFFF', '#1D3F91'],
      ['center', true, '#FFFFFF', '#1D3F91'],
      ['right', true, '#FFFFFF', '#1D3F91'],
    ]);
    expect([l1, l2, l3].map((l) => l[0].fillColor)).toEqual([undefined, '#F8FAFC', undefined]);
    expect(l2.map((c) => c.alignment)).toEqual(['center', 'center', 'right']);
    expect(l1.map((c) => c.alignment)).toEqual(['left', 'center', 'right']);
  });

  it('largeurs données utilisées seulement quand leur nombre correspond aux en-têtes', () => {
    expect(tableauDe(definitionPdfTableau(documentTest({ largeursColonnes: ['20%', '30%', '50%'] }))).table.widths).toEqual(['20%', '30%', '50%']);
    expect(tableauDe(definitionPdfTableau(documentTest({ largeursColonnes: ['20%', '80%'] }))).table.widths).toEqual(['*', '*', '*']);
  });

  it.each<[string | undefined, Orientation, number, number]>([
    ['compact', 'landscape', 3.5, 3],
    ['compact', 'portrait', 3.5, 3],
    ['normal', 'landscape', 5, 4.8],
    ['normal', 'portrait', 4.5, 4.8],
    [undefined, 'portrait', 4.5, 4.8],
    ['confort', 'landscape', 7.5, 7.2],
    ['confort', 'portrait', 7, 7.2],
  ])('marges intérieures %s en %s : %s / %s', (densite, orientation, h, v) => {
    const t = tableauDe(definitionPdfTableau(documentTest({ orientation, densiteTableau: densite as DocumentA4['densiteTableau'] })));
    const l = disposition(t);
    const noeud = { table: t.table };
    expect([l.paddingLeft(0, noeud), l.paddingRight(0, noeud), l.paddingTop(0, noeud), l.paddingBottom(0, noeud)]).toEqual([h, h, v, v]);
  });

  it('filets : bords épais et foncés, intérieur fin et clair (ligne sous l\'en-tête comprise)', () => {
    const t = tableauDe(definitionPdfTableau(documentTest()));
    const l = disposition(t);
    const noeud = { table: t.table };
    const n = t.table.body.length; // 4 : en-tête + 3 lignes
    expect([0, 1, 2, n].map((i) => l.hLineWidth(i, noeud))).toEqual([0.9, 0.9, 0.65, 0.9]);
    expect([0, 1, 2, n].map((i) => l.hLineColor(i, noeud, 0))).toEqual(['#64748B', '#94A3B8', '#94A3B8', '#64748B']);
    expect([0, 1, 3].map((i) => l.vLineWidth(i, noeud))).toEqual([0.9, 0.65, 0.9]);
    expect([0, 1, 3].map((i) => l.vLineColor(i, noeud, 0))).toEqual(['#64748B', '#94A3B8', '#64748B']);
  });

  it.each([
    [{ v: 'top' as const }, 'normal' as const, [0, 0, 0, 5]],
    [{ v: 'bottom' as const, pad: 'confort' as const }, 'normal' as const, [0, 8, 0, 0]],
    [{ v: 'top' as const, pad: 'compact' as const }, 'confort' as const, [0, 0, 0, 3]],
    [{ v: 'middle' as const }, 'confort' as const, [0, 4, 0, 4]],
    [undefined, 'confort' as const, [0, 4, 0, 4]],
    [{ v: 'middle' as const }, 'normal' as const, undefined],
    [undefined, 'compact' as const, undefined],
  ])('alignement vertical par marges : %j en densité %s', (cellule, densite, marge) => {
    expect(margeVerticale(cellule, densite)).toEqual(marge);
  });

  it('pas de bloc de signature quand le document n\'est pas signable', () => {
    expect(contenu(definitionPdfTableau(documentTest({ signable: false })))).toHaveLength(5);
  });

  it('signature : « Fait à », fonction, espace manuscrit et identité', () => {
    const d = definitionPdfTableau(documentTest());
    const bloc = contenu(d)[5] as ContentStack;
    expect(bloc.unbreakable).toBe(true);
    expect(textesSignature(d)).toEqual(['Fait à Brazzaville, le 13/12/2026', 'Médecin-chef', 'Signature et cachet', 'Dr Mbemba']);
  });

  it('sans ville ni fonction ni nom : soulignés, « Le Responsable », pas de ligne d\'identité', () => {
    const vide = { ...structureTest, villeSignature: ' ', signataireFonction: '', signataireTitre: '', signataireNom: '' };
    expect(textesSignature(definitionPdfTableau(documentTest({ structure: vide })))).toEqual([
      'Fait à ________, le 13/12/2026',
      'Le Responsable',
      'Signature et cachet',
    ]);
  });

  it('option signature sans image importée : l\'espace « Signature et cachet » reste', () => {
    const s = { ...structureTest, apposerSignature: true, apposerCachet: true };
    expect(textesSignature(definitionPdfTableau(documentTest({ structure: s })))).toContain('Signature et cachet');
  });

  it('images de signature et de cachet ajustées dans leurs cadres, suivies de « Signature importée »', () => {
    const img = PNG_1PX;
    const s = { ...structureTest, apposerSignature: true, signatureDataUrl: img, apposerCachet: true, cachetDataUrl: img };
    const d = definitionPdfTableau(documentTest({ structure: s }));
    expect(textesSignature(d)).toEqual(['Fait à Brazzaville, le 13/12/2026', 'Médecin-chef', 'Signature importée', 'Dr Mbemba']);
    const pile = (((contenu(d)[5] as ContentStack).stack[0] as ContentColumns).columns[1] as ContentStack).stack;
    const rangee = (pile[2] as ContentColumns).columns.filter((c) => typeof c === 'object' && 'image' in c);
    expect(rangee.map((c) => (c as { fit: number[] }).fit)).toEqual([
      [105, 64],
      [72, 72],
    ]);
  });
});
