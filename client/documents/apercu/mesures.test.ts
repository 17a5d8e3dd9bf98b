import { describe, expect, it } from 'vitest';
import { echelleAjustee, echelleZoom, nombrePages, pourcentage, tailleCadre, tranchePage } from './mesures';

describe('pagination de l\'aperçu', () => {
  it.each([
    [0, 'portrait', 1],
    [16, 'portrait', 1],
    [17, 'portrait', 2],
    [17, 'landscape', 2],
    [10, 'landscape', 1],
    [1000, 'landscape', 100],
  ] as const)('%i lignes en %s : %i page(s)', (n, o, pages) => {
    expect(nombrePages(n, o)).toBe(pages);
  });

  it('17 lignes : la page 2 porte la 17e seule en portrait, 7 lignes en paysage', () => {
    const lignes = Array.from({ length: 17 }, (_, i) => i);
    expect(lignes.slice(...tranchePage(2, 'portrait'))).toEqual([16]);
    expect(lignes.slice(...tranchePage(2, 'landscape'))).toHaveLength(7);
  });
});

describe('zoom de l\'aperçu', () => {
  it('« − » répété s\'arrête à 24 %, « + » à 200 %', () => {
    let e = 1;
    for (let i = 0; i < 20; i++) e = echelleZoom(e, -1);
    expect(pourcentage(e)).toBe('24 %');
    for (let i = 0; i < 30; i++) e = echelleZoom(e, 1);
    expect(pourcentage(e)).toBe('200 %');
    expect(echelleZoom(0.5, 1)).toBe(0.62);
  });

  it.each([
    [2000, 794, 1],
    [500, 794, 0.6045],
    [100, 794, 0.3023],
    [100, 1123, 0.24],
  ])('ajuster : scène %i px, feuille %i px → %s', (scene, feuille, attendu) => {
    expect(echelleAjustee(scene, feuille)).toBe(attendu);
  });

  it('le cadre suit la feuille ou un contenu plus haut', () => {
    expect(tailleCadre('portrait', 0.5, 900)).toEqual({ largeur: 397, hauteur: 562 });
    expect(tailleCadre('landscape', 0.5, 1500)).toEqual({ largeur: 562, hauteur: 750 });
  });
});
