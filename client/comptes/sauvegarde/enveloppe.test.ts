import { describe, expect, test } from 'vitest';
import {
  base64Enveloppe,
  EnveloppeInvalide,
  ITERATIONS_PAR_DEFAUT,
  iterationsValides,
  lireEnveloppe,
  lireEnveloppeBase64,
  texteDepuisBase64,
  texteEnveloppe,
  type Enveloppe,
} from './enveloppe';

const octets = (n: number, graine = 7) => Uint8Array.from({ length: n }, (_, i) => (i * 31 + graine) % 256);

function enveloppe(taille: number): Enveloppe {
  return { version: 1, algorithme: 'AES-256-GCM', kdf: 'PBKDF2-SHA-256', iterations: 600000, sel: octets(16, 1), iv: octets(12, 2), donnees: octets(taille) };
}

const enClair = (e: Enveloppe) => ({ ...e, sel: [...e.sel], iv: [...e.iv], donnees: [...e.donnees] });

describe('écriture de l’enveloppe', () => {
  // 0, un octet, pile un morceau, un morceau et demi (coupures internes).
  test.each([0, 1, 65536, 98_307])('%i octets : texte identique à JSON.stringify indenté de deux espaces, Base64 fidèle', async (n) => {
    const e = enveloppe(n);
    const attendu = JSON.stringify(enClair(e), null, 2);
    expect(texteEnveloppe(e)).toBe(attendu);
    const base64 = await base64Enveloppe(e);
    expect(base64).toBe(Buffer.from(attendu).toString('base64'));
    expect(texteDepuisBase64(base64)).toBe(attendu);
  });
});

describe('lecture de l’enveloppe', () => {
  test('le texte écrit se relit octet pour octet', async () => {
    const e = enveloppe(70_000);
    const lu = await lireEnveloppe(texteEnveloppe(e));
    expect(lu.iterations).toBe(600000);
    expect([...lu.sel]).toEqual([...e.sel]);
    expect([...lu.iv]).toEqual([...e.iv]);
    expect(lu.donnees).toEqual(e.donnees);
  });

  test('relecture du Base64 par morceaux (jetons à cheval sur deux morceaux) ; Base64 tronqué refusé', async () => {
    const e = enveloppe(300_000);
    const base64 = await base64Enveloppe(e);
    expect(base64.length).toBeGreaterThan(3 * (1 << 20));
    const lu = await lireEnveloppeBase64(base64);
    expect([lu.iterations, lu.sel, lu.iv]).toEqual([600000, e.sel, e.iv]);
    expect(lu.donnees).toEqual(e.donnees);
    await expect(lireEnveloppeBase64(base64.slice(0, base64.length - 400))).rejects.toThrow();
    await expect(lireEnveloppeBase64(btoa(JSON.stringify(enClair(enveloppe(4))).replace('"iv"', '"iv":{"x":1},"v"')))).rejects.toThrow();
  });

  // Écritures valides d'autres programmes : même résultat que le chemin rapide.
  test.each([
    ['compact', JSON.stringify(enClair(enveloppe(40)))],
    ['espaces après virgule, membres dans un autre ordre', `{"donnees": [${[...octets(40)].join(', ')}], "iv": [${[...octets(12, 2)].join(', ')}], "sel": [${[...octets(16, 1)].join(', ')}], "iterations": 600000}`],
    ['membre inconnu imbriqué', JSON.stringify({ meta: { a: [1, { b: 2 }] }, ...enClair(enveloppe(40)) })],
    ['octet écrit 7.0e0', JSON.stringify(enClair(enveloppe(40))).replace('"donnees":[7,', '"donnees":[7.0e0,')],
  ])('%s', async (_nom, texte) => {
    const lu = await lireEnveloppe(texte);
    expect(lu.sel).toEqual(octets(16, 1));
    expect(lu.donnees).toEqual(octets(40));
  });

  test.each([
    ['pas du JSON', 'bonjour'],
    ['tronqué', texteEnveloppe(enveloppe(30)).slice(0, -40)],
    ['octet 256', JSON.stringify({ ...enClair(enveloppe(3)), donnees: [1, 256] })],
    ['octet négatif', JSON.stringify({ ...enClair(enveloppe(3)), donnees: [-1] })],
    ['octet fractionnaire', JSON.stringify({ ...enClair(enveloppe(3)), donnees: [1.5] })],
    ['texte dans un tableau', JSON.stringify({ ...enClair(enveloppe(3)), iv: ['1'] })],
    ['donnees absentes', JSON.stringify({ ...enClair(enveloppe(3)), donnees: undefined })],
    ['zéro en tête', texteEnveloppe(enveloppe(3)).replace('"donnees": [\n    ', '"donnees": [\n    01')],
    ['virgule finale', JSON.stringify(enClair(enveloppe(3))).replace(/\]\}$/, ',]}')],
    ['tableau au sommet', '[1,2,3]'],
  ])('refusée : %s', async (_nom, texte) => {
    await expect(lireEnveloppe(texte)).rejects.toThrow();
  });

  test.each([
    [undefined, ITERATIONS_PAR_DEFAUT],
    [null, ITERATIONS_PAR_DEFAUT],
    [0, ITERATIONS_PAR_DEFAUT],
    [1, 1],
    [600000, 600000],
    [10_000_000, 10_000_000],
  ])('itérations %s → %s', (valeur, attendu) => {
    expect(iterationsValides(valeur)).toBe(attendu);
  });

  test.each([10_000_001, 1e12, -1, 1.5, '600000', true])('itérations %s → fichier invalide', async (valeur) => {
    expect(() => iterationsValides(valeur)).toThrow(EnveloppeInvalide);
    const texte = JSON.stringify({ ...enClair(enveloppe(3)), iterations: valeur });
    await expect(lireEnveloppe(texte)).rejects.toThrow();
  });
});
