import { COULEURS, PADDING_CSS, densiteSure, geometrieA4, libelleCourtOrientation, orientationSure } from './geometrie';
import {
  celluleHorizontale,
  enteteHorizontale,
  imagesSignature,
  largeursApplicables,
  identiteEntete,
  lignesMentions,
  lignesSignataire,
  logoApplicable,
} from './contenuCommun';
import type { AlignementCellule, Densite, DocumentA4 } from './types';

const ENTITES: Record<string, string> = { '&': '&amp;', '<': '&lt;', '>': '&gt;', '"': '&quot;' };

/** Tout texte venu du document passe par ici : rien n'est interprété comme du HTML. */
export function echapperHtml(texte: unknown): string {
  return String(texte ?? '').replace(/[&<>"]/g, (c) => ENTITES[c]);
}

/** Une URL d'image n'est insérée telle quelle que si c'est bien une image en data URL. */
function urlImageSure(url: string | undefined): string | undefined {
  return url && /^data:image\/[a-z0-9.+-]+[;,]/i.test(url) ? url.replace(/"/g, '%22') : undefined;
}

function styleCellule(h: string, cellule: AlignementCellule | undefined, densite: Densite): string {
  const v = cellule?.v ?? 'middle';
  const padding = PADDING_CSS[cellule?.pad ?? densite];
  return `text-align:${h};vertical-align:${v};padding:${padding}`;
}

/** Chaîne CSS entre guillemets (le libellé d'orientation est un texte de l'application). */
function cssChaine(texte: string): string {
  return `"${texte.replace(/["\\]/g, '\\$&')}"`;
}

function css(doc: DocumentA4): string {
  const orientation = orientationSure(doc.orientation);
  const g = geometrieA4(orientation);
  const C = COULEURS;
  // Numéros de page réels par les compteurs de la page imprimée ; un moteur qui ne les connaît pas n'en imprime aucun.
  const pied = `${cssChaine(libelleCourtOrientation(orientation))} " · Page " counter(page) " / " counter(pages)`;
  return `@page{size:A4 ${orientation};margin:${g.margeCssMm}mm;@bottom-right{content:${pied};font-family:Inter,Arial,sans-serif;font-size:10.5px;color:${C.pied};vertical-align:middle}}
*{box-sizing:border-box;-webkit-print-color-adjust:exact;print-color-adjust:exact}
body{margin:0;font-family:Inter,Arial,sans-serif;color:${C.texte};background:#fff}
.bande{height:5px;background:linear-gradient(to right,${C.marine} 0,${C.marine} 74%,${C.or} 74%,${C.or} 100%);margin-bottom:10px}
.entete{display:grid;grid-template-columns:1fr auto 1fr;gap:14px;align-items:center;padding-bottom:12px;border-bottom:2px solid ${C.marine};margin-bottom:16px}
.organisme{font-weight:800;color:${C.marine};font-size:15px}
.niveau{font-weight:500;font-size:11.5px;color:${C.ligneSignature}}
.logo img{max-height:54px;max-width:110px;object-fit:contain;display:block}
.mentions{text-align:right;font-size:11.5px;color:${C.mentions}}
h1{text-align:center;font-size:16px;text-transform:uppercase;margin:0 0 14px}
table{width:100%;border-collapse:collapse;border:1pt solid ${C.bordureExterieure};font-size:${orientation === 'landscape' ? 11 : 12}px;table-layout:auto}
thead{display:table-header-group}
tr{break-inside:avoid;page-break-inside:avoid}
th{background:${C.marine};color:#fff;border:0.75pt solid ${C.bordureEnteteHtml};overflow-wrap:break-word}
td{border:0.75pt solid ${C.bordureInterieure};overflow-wrap:break-word}
tbody tr:nth-child(even) td{background:${C.zebre}}
.signature{margin:24px 0 0 auto;width:270px;text-align:center;font-size:12px;break-inside:avoid;page-break-inside:avoid}
.fonction{font-weight:bold;margin-top:4px}
.images{display:flex;justify-content:center;align-items:center;gap:12px;margin:8px 0}
.images .sig{max-height:66px;max-width:130px}
.images .cachet{max-height:76px;max-width:76px}
.importee{font-size:10px;font-style:italic;color:${C.bordureExterieure}}
.placeholder{font-size:11px;color:${C.bordureExterieure};margin:26px 0 34px}
.identite{font-weight:800;color:${C.marine};margin-top:6px}
.cloture{margin-top:20px;padding-top:8px;border-top:1px solid ${C.filetClair};font-size:10.5px;color:${C.pied};text-align:right}`;
}

function enTeteHtml(doc: DocumentA4): string {
  const { nom, niveaux } = identiteEntete(doc.structure);
  const logo = urlImageSure(logoApplicable(doc.structure));
  const gauche = `<div>${nom ? `<div class="organisme">${echapperHtml(nom)}</div>` : ''}${niveaux
    .map((n) => `<div class="niveau">${echapperHtml(n)}</div>`)
    .join('')}</div>`;
  const centre = `<div class="logo">${logo ? `<img src="${logo}" alt="Logo">` : ''}</div>`;
  const droite = `<div class="mentions">${lignesMentions(doc)
    .map((l) => `<div>${echapperHtml(l)}</div>`)
    .join('')}</div>`;
  return `<header class="entete">${gauche}${centre}${droite}</header>`;
}

function tableauHtml(doc: DocumentA4, densite: Densite): string {
  const tete = doc.entetes
    .map((t, c) => `<th style="${styleCellule(enteteHorizontale(doc, c), doc.alignementsEntetes?.[c], densite)}">${echapperHtml(t)}</th>`)
    .join('');
  const corps = doc.lignes
    .map(
      (ligne, r) =>
        `<tr>${doc.entetes
          .map(
            (_, c) =>
              `<td style="${styleCellule(celluleHorizontale(doc, r, c), doc.alignementsCellules?.[r]?.[c], densite)}">${echapperHtml(ligne[c] ?? '')}</td>`,
          )
          .join('')}</tr>`,
    )
    .join('');
  const largeurs = largeursApplicables(doc);
  const colonnes = largeurs ? `<colgroup>${largeurs.map((l) => `<col style="width:${echapperHtml(l)}">`).join('')}</colgroup>` : '';
  return `<table>${colonnes}<thead><tr>${tete}</tr></thead><tbody>${corps}</tbody></table>`;
}

function signatureHtml(doc: DocumentA4): string {
  const l = lignesSignataire(doc);
  const { signature, cachet } = imagesSignature(doc.structure);
  const sig = urlImageSure(signature);
  const cach = urlImageSure(cachet);
  const milieu =
    sig || cach
      ? `<div class="images">${sig ? `<img class="sig" src="${sig}" alt="Signature">` : ''}${
          cach ? `<img class="cachet" src="${cach}" alt="Cachet">` : ''
        }</div><div class="importee">Signature importée</div>`
      : '<div class="placeholder">Signature et cachet</div>';
  const identite = l.identite ? `<div class="identite">${echapperHtml(l.identite)}</div>` : '';
  return `<section class="signature"><div>${echapperHtml(l.faitA)}</div><div class="fonction">${echapperHtml(
    l.fonction,
  )}</div>${milieu}${identite}</section>`;
}

export function pageImpressionHtml(doc: DocumentA4): string {
  const orientation = orientationSure(doc.orientation);
  const densite = densiteSure(doc.densiteTableau);
  return `<!doctype html>
<html lang="fr"><head><meta charset="UTF-8"><title>${echapperHtml(doc.titre)}</title><style>${css(doc)}</style></head>
<body><div class="bande"></div>${enTeteHtml(doc)}<h1>${echapperHtml(doc.titre)}</h1>${tableauHtml(doc, densite)}${
    doc.signable ? signatureHtml(doc) : ''
  }<footer class="cloture">${echapperHtml(libelleCourtOrientation(orientation))}</footer></body></html>`;
}
