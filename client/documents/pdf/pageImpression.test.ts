// @vitest-environment jsdom
import { describe, expect, it } from 'vitest';
import { echapperHtml, pageImpressionHtml } from './pageImpression';
import { documentTest, structureTest } from './essais/fixtures';
import { identiteEntete } from './contenuCommun';

function analyser(html: string): Document {
  return new DOMParser().parseFromString(html, 'text/html');
}

describe('pageImpressionHtml', () => {
  it('échappe & < > et les guillemets', () => {
    expect(echapperHtml('a & b <i>"x"</i>')).toBe('a &amp; b &lt;i&gt;&quot;x&quot;&lt;/i&gt;');
  });

  it('les textes piégeux ressortent littéralement, sans balise injectée', () => {
    const piege = '<script>alert(1)</script> & "guillemets" — élève';
    const doc = documentTest({
      titre: piege,
      reference: '<b>R&D</b>',
      entetes: ['<th>', 'Prénom "usuel"', 'Réf & co'],
      lignes: [['<img src=x onerror=alert(1)>', 'Émilie', '5 < 6 & 7 > 3']],
      structure: { ...structureTest, signataireNom: '<Nom>', mentionsDroite: 'A & B\n<C>' },
    });
    const page = analyser(pageImpressionHtml(doc));
    expect(page.querySelectorAll('script, b, img').length).toBe(0);
    expect(page.title).toBe(piege);
    expect(page.querySelector('h1')?.textContent).toBe(piege);
    expect([...page.querySelectorAll('th')].map((t) => t.textContent)).toEqual(['<th>', 'Prénom "usuel"', 'Réf & co']);
    expect([...page.querySelectorAll('td')].map((t) => t.textContent)).toEqual(['<img src=x onerror=alert(1)>', 'Émilie', '5 < 6 & 7 > 3']);
    expect(page.querySelector('.organisme')?.textContent).toBe('CSI Maternité <Makélékélé> & "Fils"');
    expect([...page.querySelectorAll('.mentions div')].map((d) => d.textContent)).toEqual(['A & B', '<C>', 'Réf. : <b>R&D</b>', 'Date : 13/12/2026']);
    expect(page.querySelector('.identite')?.textContent).toBe('Dr <Nom>');
  });

  it.each([
    ['portrait', 'A4 portrait', '12mm', '12px', 'A4 Portrait'],
    ['landscape', 'A4 landscape', '10mm', '11px', 'A4 Paysage'],
  ] as const)('page %s : taille, marge, police du tableau et ligne de clôture', (orientation, taille, marge, police, cloture) => {
    const html = pageImpressionHtml(documentTest({ orientation }));
    // Le numéro de page vient des compteurs de la page imprimée, jamais d'un « 1 / 1 » écrit en dur.
    expect(html).toContain(`@page{size:${taille};margin:${marge};@bottom-right{content:"${cloture}" " · Page " counter(page) " / " counter(pages);`);
    expect(html).not.toContain('Page 1 / 1');
    expect(html).toMatch(new RegExp(`table\\{[^}]*font-size:${police}`));
    const page = analyser(html);
    expect(page.documentElement.lang).toBe('fr');
    expect(page.querySelector('meta[charset]')?.getAttribute('charset')).toBe('UTF-8');
    expect(page.querySelector('.cloture')?.textContent).toBe(cloture);
  });

  it.each(['', '   '])('nom d’organisme vide (%j) : aucun nom, les niveaux restent des niveaux', (nomOrganisme) => {
    const page = analyser(pageImpressionHtml(documentTest({ structure: { ...structureTest, nomOrganisme } })));
    expect(page.querySelector('.organisme')).toBeNull();
    expect([...page.querySelectorAll('.niveau')].map((n) => n.textContent)).toEqual(['Ministère de la Santé', 'District sanitaire n° 3']);
    expect(identiteEntete({ ...structureTest, nomOrganisme })).toEqual({ nom: '', niveaux: ['Ministère de la Santé', 'District sanitaire n° 3'] });
  });

  it('chaque cellule porte son alignement, son alignement vertical et sa marge', () => {
    const page = analyser(
      pageImpressionHtml(
        documentTest({
          densiteTableau: 'compact',
          alignementsEntetes: [{ h: 'center', v: 'bottom' }],
          alignementsCellules: [[{ h: 'right', v: 'top', pad: 'confort' }]],
        }),
      ),
    );
    const styles = (sel: string) => [...page.querySelectorAll(sel)].map((e) => e.getAttribute('style'));
    expect(styles('th')[0]).toBe('text-align:center;vertical-align:bottom;padding:6px 9px');
    expect(styles('td').slice(0, 3)).toEqual([
      'text-align:right;vertical-align:top;padding:14px 16px',
      'text-align:center;vertical-align:middle;padding:6px 9px',
      'text-align:right;vertical-align:middle;padding:6px 9px',
    ]);
  });

  it('signature : images appliquées ou espace manuscrit ; aucun bloc si non signable', () => {
    const img = 'data:image/png;base64,iVBORw0KGgo=';
    const avec = analyser(
      pageImpressionHtml(documentTest({ structure: { ...structureTest, apposerCachet: true, cachetDataUrl: img, afficherLogo: true, logoDataUrl: img } })),
    );
    expect(avec.querySelector('.images .cachet')?.getAttribute('src')).toBe(img);
    expect(avec.querySelector('.images .sig')).toBeNull();
    expect(avec.querySelector('.importee')?.textContent).toBe('Signature importée');
    expect(avec.querySelector('.logo img')?.getAttribute('alt')).toBe('Logo');
    const sans = analyser(pageImpressionHtml(documentTest()));
    expect(sans.querySelector('.placeholder')?.textContent).toBe('Signature et cachet');
    expect(sans.querySelector('.signature')?.textContent).toContain('Fait à Brazzaville, le 13/12/2026');
    expect(analyser(pageImpressionHtml(documentTest({ signable: false }))).querySelector('.signature')).toBeNull();
  });

  it('largeurs de colonnes reprises seulement quand il y en a une par en-tête', () => {
    const avec = analyser(pageImpressionHtml(documentTest({ largeursColonnes: ['20%', '30%', '50%'] })));
    expect([...avec.querySelectorAll('col')].map((c) => c.getAttribute('style'))).toEqual(['width:20%', 'width:30%', 'width:50%']);
    expect(analyser(pageImpressionHtml(documentTest({ largeursColonnes: ['50%', '50%'] }))).querySelectorAll('col')).toHaveLength(0);
  });

  it('une « image » qui n\'est pas une data URL d\'image n\'est pas insérée', () => {
    const page = analyser(
      pageImpressionHtml(documentTest({ structure: { ...structureTest, afficherLogo: true, logoDataUrl: 'javascript:alert(1)" onload="x' } })),
    );
    expect(page.querySelector('.logo img')).toBeNull();
  });
});
