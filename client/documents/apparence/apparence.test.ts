// @vitest-environment jsdom
import { beforeEach, describe, expect, test } from 'vitest';
import { appliquerAffichageFormulaires, lireAffichageFormulaires, normaliserAffichage } from './affichageFormulaires';
import { appliquerTheme, lireTheme } from './theme';

beforeEach(() => {
  localStorage.clear();
  document.documentElement.removeAttribute('style');
});

describe('thème', () => {
  test('le choix du compte l’emporte, puis celui de l’appareil, sinon clair', () => {
    expect(lireTheme()).toBe('clair');
    localStorage.setItem('kaloma-theme', 'sombre');
    expect(lireTheme('c1')).toBe('sombre');
    localStorage.setItem('kaloma-theme-c1', 'clair');
    expect(lireTheme('c1')).toBe('clair');
    localStorage.setItem('kaloma-theme', 'bleu');
    expect(lireTheme()).toBe('clair');
  });

  test('un compte « sombre » sur un appareil « clair » : le sombre s’applique et les deux clés le gardent', () => {
    localStorage.setItem('kaloma-theme', 'clair');
    localStorage.setItem('kaloma-theme-c2', 'sombre');
    appliquerTheme(lireTheme('c2'), 'c2');
    expect(document.documentElement.getAttribute('data-theme')).toBe('sombre');
    expect([localStorage.getItem('kaloma-theme'), localStorage.getItem('kaloma-theme-c2')]).toEqual(['sombre', 'sombre']);
  });
});

describe('affichage des formulaires', () => {
  test.each([
    [{ hauteurChampPx: 80, espacementLibellePx: 0 }, false, { hauteurChampPx: 56, espacementLibellePx: 8 }],
    [{ hauteurChampPx: 80, espacementLibellePx: 0 }, true, { hauteurChampPx: 56, espacementLibellePx: 2 }],
    [{ hauteurChampPx: '48', espacementLibellePx: 30 }, false, { hauteurChampPx: 44, espacementLibellePx: 16 }],
    [{ hauteurChampPx: 12, espacementLibellePx: -4 }, true, { hauteurChampPx: 40, espacementLibellePx: 2 }],
    [null, true, { hauteurChampPx: 40, espacementLibellePx: 2 }],
    [[], false, { hauteurChampPx: 44, espacementLibellePx: 8 }],
  ])('%o (téléphone : %s) → %o', (brut, telephone, attendu) => {
    expect(normaliserAffichage(brut, telephone)).toEqual(attendu);
  });

  test('profils et copies par compte séparés ; variables posées sur la racine', () => {
    appliquerAffichageFormulaires({ hauteurChampPx: 50, espacementLibellePx: 10 }, 'c1', false);
    expect(document.documentElement.style.getPropertyValue('--kaloma-field-height')).toBe('50px');
    expect(document.documentElement.style.getPropertyValue('--kaloma-label-gap')).toBe('10px');
    expect(JSON.parse(localStorage.getItem('kaloma-form-affichage-c1') ?? 'null')).toEqual({ hauteurChampPx: 50, espacementLibellePx: 10 });
    expect(lireAffichageFormulaires('c1', true)).toEqual({ hauteurChampPx: 40, espacementLibellePx: 2 });
    expect(lireAffichageFormulaires('autre', false)).toEqual({ hauteurChampPx: 50, espacementLibellePx: 10 });
    localStorage.setItem('kaloma-form-affichage-android', '{illisible');
    expect(lireAffichageFormulaires(undefined, true)).toEqual({ hauteurChampPx: 40, espacementLibellePx: 2 });
  });
});
