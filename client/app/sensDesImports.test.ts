// Les imports descendent seulement : app → comptes, documents → coeur ; coeur n'importe rien au-dessus de lui.
import { readdirSync, readFileSync, statSync } from 'node:fs';
import { dirname, join, relative, resolve } from 'node:path';
import { describe, expect, it } from 'vitest';

const racine = resolve(__dirname, '..');
const AUTORISES: Record<string, readonly string[]> = {
  app: ['app', 'comptes', 'documents', 'coeur'],
  comptes: ['comptes', 'coeur'],
  documents: ['documents', 'coeur'],
  coeur: ['coeur'],
};

function fichiers(dossier: string): string[] {
  return readdirSync(dossier).flatMap((nom) => {
    const chemin = join(dossier, nom);
    if (statSync(chemin).isDirectory()) return fichiers(chemin);
    return /\.(ts|tsx)$/.test(nom) ? [chemin] : [];
  });
}

function couche(chemin: string): string {
  return relative(racine, chemin).split(/[\\/]/)[0];
}

function importsInterdits(): string[] {
  const fautes: string[] = [];
  for (const source of Object.keys(AUTORISES)) {
    for (const fichier of fichiers(join(racine, source))) {
      const texte = readFileSync(fichier, 'utf8');
      for (const m of texte.matchAll(/(?:from|import)\s*\(?\s*['"](\.{1,2}\/[^'"]+)['"]/g)) {
        const cible = couche(resolve(dirname(fichier), m[1]));
        // package.json (la version) n'est d'aucune couche : toutes peuvent le lire.
        if (cible === 'package.json') continue;
        if (!AUTORISES[source].includes(cible)) fautes.push(`${relative(racine, fichier)} → ${m[1]}`);
      }
    }
  }
  return fautes;
}

describe('sens des imports du client', () => {
  it('aucun module n’importe une couche située au-dessus de la sienne', () => {
    expect(importsInterdits()).toEqual([]);
  });
});
