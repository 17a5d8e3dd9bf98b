import { readdirSync, readFileSync, statSync } from 'node:fs';
import { join, relative } from 'node:path';
import { expect, test } from 'vitest';
import { filtrerPin } from './pin';

test.each([
  ['123 456', '123456'],
  [' 12-34-56 78', '123456'],
  ['12a34', '1234'],
  ['1234567', '123456'],
])('PIN collé %j → %j : chiffres d’abord, puis coupe à six', (colle, attendu) => {
  expect(filtrerPin(colle)).toBe(attendu);
});

/** Fichiers .tsx du client, dépendances exclues. */
function composants(dossier: string): string[] {
  return readdirSync(dossier).flatMap((nom) => {
    const chemin = join(dossier, nom);
    if (nom === 'node_modules' || nom === 'dist' || nom.startsWith('.')) return [];
    if (statSync(chemin).isDirectory()) return composants(chemin);
    return nom.endsWith('.tsx') ? [chemin] : [];
  });
}

test('aucun champ filtré par filtrerPin ne porte de maxLength : le navigateur couperait un code collé avant le filtre', () => {
  const racine = join(import.meta.dirname, '..');
  const fautifs: string[] = [];
  for (const fichier of composants(racine)) {
    const source = readFileSync(fichier, 'utf8');
    // Chaque élément <input …> pris en entier, jusqu'à la fin de sa balise.
    for (const balise of source.match(/<input\b[\s\S]*?\/>/g) ?? []) {
      if (balise.includes('filtrerPin') && /\bmaxLength\s*=/.test(balise)) fautifs.push(relative(racine, fichier));
    }
  }
  expect(fautifs).toEqual([]);
});
