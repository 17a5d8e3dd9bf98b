import type { Column, Content, ContentTable, TDocumentDefinitions } from 'pdfmake/interfaces';
import { EDITEUR } from '../../coeur/socle/constantes';
import { applicationVersion, COULEURS_TITRE, intitulePdf, libelleParcoursComplet, suitePdf, type Titre } from './titre';

// Mise en page A4 portrait du certificat ou du diplôme (en points).

export interface ImagesEditeur {
  logo?: string;
  signature?: string;
  cachet?: string;
}

const { marine, or, texte } = COULEURS_TITRE;
const LARGEUR_UTILE = 523;
const vide = (width: number | '*'): Column => ({ width, text: '' });

function bandeau(): Content {
  return {
    canvas: [
      { type: 'rect', x: 0, y: 0, w: 390, h: 8, color: marine },
      { type: 'rect', x: 390, y: 0, w: 133, h: 8, color: or },
    ],
    margin: [0, 0, 0, 16],
  };
}

function entete(t: Titre, images: ImagesEditeur): Content {
  return {
    columns: [
      {
        width: '*',
        stack: [
          { text: EDITEUR.marque, fontSize: 16, bold: true, color: marine },
          { text: EDITEUR.devise, fontSize: 8.5, italics: true, color: '#475569' },
          { text: EDITEUR.contact, fontSize: 8.5, color: '#334155', margin: [0, 3, 0, 0] },
        ],
      },
      images.logo ? { width: 130, image: images.logo, fit: [120, 60], alignment: 'center' } : vide(130),
      {
        width: '*',
        alignment: 'right',
        stack: [
          { text: `Réf. : ${t.reference}`, fontSize: 9, bold: true },
          { text: `Réussite : ${t.dateReussite}`, fontSize: 8.5, color: '#334155' },
          { text: `Délivré le : ${t.dateDelivrance}`, fontSize: 8.5, color: '#334155' },
        ],
      },
    ],
    margin: [0, 0, 0, 14],
  };
}

function doubleFilet(): Content {
  return {
    canvas: [
      { type: 'line', x1: 0, y1: 0, x2: LARGEUR_UTILE, y2: 0, lineWidth: 1.8, lineColor: marine },
      { type: 'line', x1: 0, y1: 3, x2: LARGEUR_UTILE, y2: 3, lineWidth: 0.9, lineColor: or },
    ],
    margin: [0, 0, 0, 26],
  };
}

function tableau(t: Titre): ContentTable {
  const libelle = (s: string) => ({ text: s, bold: true, fillColor: '#F8FAFC' });
  const parcours =
    t.typeTitre === 'diplome'
      ? [libelle('Parcours validé'), { text: libelleParcoursComplet() }]
      : [libelle('Module validé'), { text: `${t.moduleNom ?? ''} — Note ${t.note ?? 0}/20` }];
  const trait = 0.75;
  const couleurTrait = '#94A3B8';
  return {
    table: {
      widths: ['*', '*'],
      body: [
        [libelle('Application métier'), { text: applicationVersion() }],
        parcours,
        [libelle('Date de réussite / Date de délivrance'), { text: `${t.dateReussite} / ${t.dateDelivrance}` }],
      ],
    },
    layout: {
      hLineWidth: () => trait,
      vLineWidth: () => trait,
      hLineColor: () => couleurTrait,
      vLineColor: () => couleurTrait,
      paddingLeft: () => 8,
      paddingRight: () => 8,
      paddingTop: () => 6,
      paddingBottom: () => 6,
    },
    margin: [24, 0, 24, 28],
  };
}

function signature(t: Titre, images: ImagesEditeur): Content {
  const visuels: Column[] = [vide('*')];
  if (images.signature) visuels.push({ width: 118, image: images.signature, fit: [118, 76] });
  if (images.cachet) visuels.push({ width: 94, image: images.cachet, fit: [94, 94] });
  visuels.push(vide('*'));
  return {
    unbreakable: true,
    columns: [
      vide('*'),
      {
        width: 270,
        alignment: 'center',
        stack: [
          { text: `Fait à Brazzaville, le ${t.dateDelivrance}`, fontSize: 9, color: '#475569', margin: [0, 0, 0, 4] },
          { text: `POUR ${EDITEUR.marque}`, fontSize: 8.5, bold: true, color: marine },
          { text: EDITEUR.titreSignataire, fontSize: 12, bold: true, margin: [0, 2, 0, 8] },
          { columns: visuels, columnGap: 10, margin: [0, 0, 0, 8] },
          { canvas: [{ type: 'line', x1: 20, y1: 0, x2: 250, y2: 0, lineWidth: 1.2, lineColor: or }], margin: [0, 0, 0, 6] },
          { text: EDITEUR.nomSignataire, fontSize: 11.5, bold: true, color: marine },
        ],
      },
    ],
  };
}

export function definitionTitrePdf(t: Titre, images: ImagesEditeur = {}): TDocumentDefinitions {
  return {
    pageSize: 'A4',
    pageOrientation: 'portrait',
    pageMargins: [36, 32, 36, 40],
    defaultStyle: { font: 'Roboto', fontSize: 10, color: texte },
    info: { title: intitulePdf(t), author: EDITEUR.marque },
    content: [
      bandeau(),
      entete(t, images),
      doubleFilet(),
      { text: intitulePdf(t), alignment: 'center', bold: true, fontSize: 17, color: marine, margin: [0, 0, 0, 14] },
      { text: 'Décerné à', alignment: 'center', fontSize: 11, color: '#5A6070', margin: [0, 0, 0, 6] },
      { text: t.apprenant, alignment: 'center', bold: true, fontSize: 20, color: texte, margin: [0, 0, 0, 18] },
      {
        text: [{ text: EDITEUR.marque, bold: true }, ' certifie que ', { text: t.apprenant, bold: true }, suitePdf(t)],
        alignment: 'center',
        fontSize: 11.5,
        lineHeight: 1.5,
        margin: [24, 0, 24, 24],
      },
      tableau(t),
      signature(t, images),
    ],
    footer: (page: number, total: number): Content => ({
      columns: [
        { width: '*', text: `${EDITEUR.marque} — ${EDITEUR.devise} · ${EDITEUR.contact}` },
        { width: 'auto', text: `Réf. ${t.reference} · Page ${page} / ${total}`, alignment: 'right', noWrap: true },
      ],
      columnGap: 12,
      fontSize: 7.5,
      color: '#5A6070',
      margin: [36, 8, 36, 14],
    }),
  };
}
