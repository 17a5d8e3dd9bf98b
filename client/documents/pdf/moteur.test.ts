import { describe, expect, it } from 'vitest';
import { policesRoboto } from './moteur';

describe('policesRoboto', () => {
  it('déclare les quatre fichiers quand ils sont tous là', () => {
    const vfs = { 'Roboto-Regular.ttf': 'a', 'Roboto-Medium.ttf': 'b', 'Roboto-Italic.ttf': 'c', 'Roboto-MediumItalic.ttf': 'd' };
    expect(policesRoboto(vfs).Roboto).toEqual({
      normal: 'Roboto-Regular.ttf',
      bold: 'Roboto-Medium.ttf',
      italics: 'Roboto-Italic.ttf',
      bolditalics: 'Roboto-MediumItalic.ttf',
    });
  });

  it('un fichier absent retombe sur Roboto-Regular.ttf', () => {
    expect(policesRoboto({ 'Roboto-Regular.ttf': 'a', 'Roboto-Medium.ttf': 'b' }).Roboto).toEqual({
      normal: 'Roboto-Regular.ttf',
      bold: 'Roboto-Medium.ttf',
      italics: 'Roboto-Regular.ttf',
      bolditalics: 'Roboto-Regular.ttf',
    });
  });
});
