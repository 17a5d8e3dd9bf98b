// Le client construit (dist/) tourne sur le moteur le plus ancien pris en charge, Chromium 109 (Edge 109) :
// chaque script se lit avec un analyseur ES2022 (une syntaxe plus récente le fait échouer), et les API plus
// récentes que ce moteur n'apparaissent que dans les emplois connus, derrière un test de présence.
import { readFileSync, readdirSync } from 'node:fs';
import { join } from 'node:path';
import { parse } from 'acorn';
import { describe, expect, it } from 'vitest';

const assets = join(import.meta.dirname, '../../dist/assets');
const scripts = readdirSync(assets).filter((f) => f.endsWith('.js'));

// API absentes de Chromium 109 (version qui les apporte), et la forme admise quand un emploi est connu.
const API_RECENTES: { nom: string; motif: RegExp; chromium: number; admis?: { ou: string; forme: RegExp } }[] = [
  {
    nom: 'Promise.withResolvers',
    motif: /withResolvers/g,
    chromium: 119,
    // Dexie le recopie seulement s'il existe.
    admis: { ou: 'Dexie', forme: /\b\w+\.withResolvers&&\(\w+\.withResolvers=\w+\.withResolvers\)/g },
  },
  { nom: 'Array.prototype.toSorted / toReversed / toSpliced', motif: /\.(toSorted|toReversed|toSpliced)\(/g, chromium: 110 },
  { nom: 'Object.groupBy / Map.groupBy', motif: /\b(Object|Map)\.groupBy\b/g, chromium: 117 },
  { nom: 'Array.fromAsync', motif: /\bArray\.fromAsync\b/g, chromium: 121 },
  { nom: 'URL.canParse', motif: /\bURL\.canParse\b/g, chromium: 120 },
  { nom: 'String.prototype.isWellFormed / toWellFormed', motif: /\.(isWellFormed|toWellFormed)\(/g, chromium: 111 },
  { nom: 'Promise.try', motif: /\bPromise\.try\b/g, chromium: 128 },
  { nom: 'RegExp.escape', motif: /\bRegExp\.escape\b/g, chromium: 136 },
  {
    nom: 'document.startViewTransition',
    motif: /\.startViewTransition\b/g,
    chromium: 111,
    // React DOM : seulement pour un composant <ViewTransition> (le client n'en a pas), dans un try qui retombe
    // sur la mise à jour directe.
    admis: { ou: 'React DOM', forme: /try\{var \w+=\w+\.startViewTransition\(/g },
  },
  { nom: 'AbortSignal.any', motif: /\bAbortSignal\.any\b/g, chromium: 116 },
  { nom: 'ArrayBuffer.prototype.transfer', motif: /\.transferToFixedLength\(/g, chromium: 114 },
  { nom: 'Iterator helpers', motif: /\bIterator\.from\b/g, chromium: 122 },
];

describe('client construit pour Chromium 109', () => {
  it('trouve les scripts construits', () => {
    expect(scripts.length).toBeGreaterThan(5);
  });

  it.each(scripts)('%s se lit en ES2022', (fichier) => {
    const texte = readFileSync(join(assets, fichier), 'utf8');
    expect(() => parse(texte, { ecmaVersion: 2022, sourceType: 'module' })).not.toThrow();
  });

  it("l'analyseur refuse bien une syntaxe plus récente (témoin)", () => {
    // Drapeau v des expressions régulières (ES2024, Chromium 112), attributs d'import (ES2025).
    expect(() => parse('const r = /[\\p{L}--a]/v;', { ecmaVersion: 2022, sourceType: 'module' })).toThrow();
    expect(() => parse("import d from './d.json' with { type: 'json' };", { ecmaVersion: 2022, sourceType: 'module' })).toThrow();
  });

  it('API plus récentes que Chromium 109 : seulement les emplois connus, derrière un test de présence', () => {
    const ecarts: string[] = [];
    for (const fichier of scripts) {
      const texte = readFileSync(join(assets, fichier), 'utf8');
      for (const api of API_RECENTES) {
        const trouvees = texte.match(api.motif)?.length ?? 0;
        if (trouvees === 0) continue;
        // Chaque forme admise compte pour ses occurrences du nom (ici : trois dans la recopie gardée).
        const formes = api.admis ? (texte.match(api.admis.forme) ?? []) : [];
        const couvertes = formes.reduce((n, forme) => n + (forme.match(api.motif)?.length ?? 0), 0);
        if (couvertes < trouvees) ecarts.push(`${fichier} : ${api.nom} (Chromium ${api.chromium}) sans test de présence`);
      }
    }
    expect(ecarts).toEqual([]);
  });
});
