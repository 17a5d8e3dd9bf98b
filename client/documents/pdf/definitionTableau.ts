import type { Content, ContentTable, TableCell, TDocumentDefinitions } from 'pdfmake/interfaces';
import { COULEURS, densiteSure, geometrieA4, libelleCourtOrientation, orientationSure, paddingPdf } from './geometrie';
import {
  celluleHorizontale,
  enteteHorizontale,
  imageIntegrablePdf,
  imagesSignature,
  largeursApplicables,
  lignesEntete,
  lignesMentions,
  lignesSignataire,
  logoApplicable,
} from './contenuCommun';
import { decouperLignesHautes } from './lignesHautes';
import type { AlignementCellule, Densite, DocumentA4, Orientation } from './types';

/** Taille du texte des cellules : plus de colonnes, texte un peu plus petit. */
export function taillePoliceTableau(orientation: Orientation, nombreEntetes: number): number {
  const n = Math.max(1, nombreEntetes);
  if (orientation === 'landscape') return n >= 8 ? 8 : 8.5;
  return n >= 6 ? 8.2 : 9;
}

/** pdfmake n'aligne pas verticalement : on simule avec des marges de cellule. */
export function margeVerticale(cellule: AlignementCellule | undefined, densite: Densite): [number, number, number, number] | undefined {
  const pad = cellule?.pad ?? densite;
  const f = pad === 'confort' ? 4 : pad === 'compact' ? 1.5 : 2.5;
  if (cellule?.v === 'top') return [0, 0, 0, 2 * f];
  if (cellule?.v === 'bottom') return [0, 2 * f, 0, 0];
  return pad === 'confort' ? [0, f, 0, f] : undefined;
}

export function largeursTableau(doc: DocumentA4): string[] {
  const donnees = largeursApplicables(doc);
  return donnees ? [...donnees] : Array.from({ length: Math.max(1, doc.entetes.length) }, () => '*');
}

function bandeCouleur(largeur: number): Content {
  const marine = Math.round(largeur * 0.74);
  return {
    canvas: [
      { type: 'rect', x: 0, y: 0, w: marine, h: 5, color: COULEURS.marine },
      { type: 'rect', x: marine, y: 0, w: largeur - marine, h: 5, color: COULEURS.or },
    ],
    margin: [0, 0, 0, 10],
  };
}

function enTete(doc: DocumentA4): Content {
  const s = doc.structure;
  const urlLogo = imageIntegrablePdf(logoApplicable(s));
  const logo: Content = urlLogo ? { image: urlLogo, fit: [96, 54], alignment: 'center' } : { text: '' };
  return {
    columns: [
      { width: '*', stack: lignesEntete(s), fontSize: 9.5, bold: true, color: COULEURS.marine, alignment: 'left' },
      { width: 108, stack: [logo] },
      { width: '*', stack: lignesMentions(doc), fontSize: 8.5, color: COULEURS.mentions, alignment: 'right' },
    ],
    columnGap: 10,
    margin: [0, 0, 0, 10],
  };
}

function doubleFilet(largeur: number): Content {
  return {
    canvas: [
      { type: 'line', x1: 0, y1: 0.75, x2: largeur, y2: 0.75, lineWidth: 1.5, lineColor: COULEURS.marine },
      { type: 'line', x1: 0, y1: 3.75, x2: largeur, y2: 3.75, lineWidth: 0.8, lineColor: COULEURS.or },
    ],
    margin: [0, 0, 0, 14],
  };
}

// Au-delà de cette longueur, un mot reçoit des points de coupure : il passe à la ligne dans sa cellule.
const MOT_LONG = 12;
const COUPURE = '\u200B';

/** Points de coupure invisibles dans les mots trop longs ; le reste du texte est inchangé. */
export function couperMotsLongs(texte: string): string {
  return texte.replace(new RegExp(`\\S{${MOT_LONG + 1},}`, 'gu'), (mot) => [...mot].join(COUPURE));
}

function tableau(doc: DocumentA4, orientation: Orientation): ContentTable {
  const densite = densiteSure(doc.densiteTableau);
  const taille = taillePoliceTableau(orientation, doc.entetes.length);
  const { horizontal, vertical } = paddingPdf(densite, orientation);
  const entetes: TableCell[] = doc.entetes.map((texte, c) => ({
    text: couperMotsLongs(texte),
    bold: true,
    color: COULEURS.blanc,
    fillColor: COULEURS.marine,
    fontSize: taille,
    alignment: enteteHorizontale(doc, c),
    margin: margeVerticale(doc.alignementsEntetes?.[c], densite),
  }));
  // Une ligne plus haute qu'une page est découpée en lignes de suite : rien n'est jamais perdu.
  const mesure = {
    orientation,
    largeurUtilePt: geometrieA4(orientation).largeurUtilePt,
    largeurs: largeursTableau(doc),
    paddingHorizontal: horizontal,
    paddingVertical: vertical,
    taille,
  };
  const corps: TableCell[][] = decouperLignesHautes(doc.lignes, mesure).map(({ cellules, origine: r }) =>
    doc.entetes.map((_, c) => ({
      text: couperMotsLongs(cellules[c] ?? ''),
      fontSize: taille,
      alignment: celluleHorizontale(doc, r, c),
      margin: margeVerticale(doc.alignementsCellules?.[r]?.[c], densite),
      fillColor: r % 2 === 1 ? COULEURS.zebre : undefined,
    })),
  );
  const nbColonnes = doc.entetes.length;
  return {
    table: { headerRows: 1, dontBreakRows: true, widths: largeursTableau(doc), body: [entetes, ...corps] },
    layout: {
      hLineWidth: (i, node) => (i <= 1 || i === node.table.body.length ? 0.9 : 0.65),
      vLineWidth: (i) => (i === 0 || i === nbColonnes ? 0.9 : 0.65),
      hLineColor: (i, node) => (i === 0 || i === node.table.body.length ? COULEURS.bordureExterieure : COULEURS.bordureInterieure),
      vLineColor: (i) => (i === 0 || i === nbColonnes ? COULEURS.bordureExterieure : COULEURS.bordureInterieure),
      paddingLeft: () => horizontal,
      paddingRight: () => horizontal,
      paddingTop: () => vertical,
      paddingBottom: () => vertical,
    },
  };
}

function images(doc: DocumentA4): Content[] {
  const visuels = imagesSignature(doc.structure);
  const signature = imageIntegrablePdf(visuels.signature);
  const cachet = imageIntegrablePdf(visuels.cachet);
  const liste: Content[] = [];
  if (signature) liste.push({ image: signature, fit: [105, 64], width: 105, alignment: 'center' });
  if (cachet) liste.push({ image: cachet, fit: [72, 72], width: 72, alignment: 'center' });
  return liste;
}

export function blocSignature(doc: DocumentA4): Content {
  const lignes = lignesSignataire(doc);
  const imgs = images(doc);
  const milieu: Content[] = imgs.length
    ? [
        {
          // Des colonnes élastiques de part et d'autre centrent la rangée d'images.
          columns: [{ width: '*', text: '' }, ...imgs, { width: '*', text: '' }],
          columnGap: 8,
          margin: [0, 2, 0, 6],
        },
        { text: 'Signature importée', fontSize: 7, italics: true, color: COULEURS.bordureExterieure, margin: [0, 0, 0, 4] },
      ]
    : [{ text: 'Signature et cachet', fontSize: 8, color: COULEURS.pied, margin: [0, 18, 0, 32] }];
  const pile: Content[] = [
    { text: lignes.faitA, fontSize: 8.5, color: COULEURS.ligneSignature, margin: [0, 0, 0, 5] },
    { text: lignes.fonction, fontSize: 10, bold: true, margin: [0, 0, 0, 8] },
    ...milieu,
  ];
  if (lignes.identite) pile.push({ text: lignes.identite, fontSize: 10, bold: true, color: COULEURS.marine });
  return {
    unbreakable: true,
    stack: [{ columns: [{ width: '*', text: '' }, { width: 240, stack: pile, alignment: 'center' }], margin: [0, 22, 0, 0] }],
  };
}

export function definitionPdfTableau(doc: DocumentA4): TDocumentDefinitions {
  const orientation = orientationSure(doc.orientation);
  const g = geometrieA4(orientation);
  const court = libelleCourtOrientation(orientation);
  const contenu: Content[] = [
    bandeCouleur(g.largeurUtilePt),
    enTete(doc),
    doubleFilet(g.largeurUtilePt),
    { text: doc.titre.toUpperCase(), style: 'titre', alignment: 'center', margin: [0, 0, 0, 12] },
    tableau(doc, orientation),
  ];
  if (doc.signable) contenu.push(blocSignature(doc));
  return {
    pageSize: 'A4',
    pageOrientation: orientation,
    pageMargins: [g.margePt, g.margePt, g.margePt, 42],
    info: { title: doc.titre },
    defaultStyle: { font: 'Roboto', fontSize: g.taillePolicePt, color: COULEURS.texte },
    styles: { titre: { fontSize: 13.5, bold: true, color: COULEURS.texte } },
    footer: (page: number, pages: number) => ({
      text: `${court} · Page ${page} sur ${pages}`,
      alignment: 'right',
      fontSize: 7.5,
      color: COULEURS.pied,
      margin: [28, 8, 28, 16],
    }),
    content: contenu,
  };
}
