import { expect, test } from 'vitest';
import { clavierOuvert, estProfilTelephone, etapeTitre, STYLE_TITRE_INITIAL, type StyleTitre } from './disposition';

test.each([
  [390, 844, true, true],
  [639, 900, false, true],
  [640, 900, false, false],
  [900, 450, true, true],
  [900, 700, true, false],
  [900, 450, false, false],
  [921, 450, true, false],
  [undefined, undefined, true, false],
  [undefined, 400, true, false],
  [800, undefined, true, false],
])('largeur %s, hauteur %s, pointeur grossier %s → téléphone %s', (largeur, hauteur, pointeurGrossier, attendu) => {
  expect(estProfilTelephone({ largeur, hauteur, pointeurGrossier })).toBe(attendu);
});

test.each([
  [{ largeurFenetre: 390, hauteurFenetre: 800, hauteurVisuelle: 500 }, true],
  [{ largeurFenetre: 390, hauteurFenetre: 800, hauteurVisuelle: 700 }, false],
  [{ largeurFenetre: 390, hauteurFenetre: 800, focus: { balise: 'INPUT', type: 'text' } }, true],
  [{ largeurFenetre: 390, hauteurFenetre: 800, focus: { balise: 'INPUT', type: 'checkbox' } }, false],
  [{ largeurFenetre: 390, hauteurFenetre: 800, focus: { balise: 'INPUT', type: 'range' } }, false],
  [{ largeurFenetre: 390, hauteurFenetre: 800, focus: { balise: 'SELECT' } }, true],
  [{ largeurFenetre: 390, hauteurFenetre: 800, focus: { balise: 'TEXTAREA' } }, true],
  [{ largeurFenetre: 390, hauteurFenetre: 800, focus: { balise: 'BUTTON' } }, false],
  [{ largeurFenetre: 800, hauteurFenetre: 800, hauteurVisuelle: 300, focus: { balise: 'INPUT', type: 'text' } }, false],
])('clavier virtuel %o → %s', (etat, attendu) => {
  expect(clavierOuvert(etat)).toBe(attendu);
});

test('ajustement du titre : taille jusqu’à 11,2 px, puis espacement jusqu’à −0,04 em, puis taille jusqu’à 10 px', () => {
  const suite: StyleTitre[] = [];
  let s: StyleTitre | null = STYLE_TITRE_INITIAL;
  while ((s = etapeTitre(s))) suite.push(s);
  expect(suite[0]).toEqual({ taillePx: 16.1, espacementEm: 0 });
  expect(suite.find((x) => x.espacementEm < 0)).toEqual({ taillePx: 11.2, espacementEm: -0.005 });
  expect(suite.filter((x) => x.taillePx === 11.2 && x.espacementEm < 0)).toHaveLength(8);
  expect(suite[suite.length - 1]).toEqual({ taillePx: 10, espacementEm: -0.04 });
  expect(suite.length).toBeLessThanOrEqual(60);
});
