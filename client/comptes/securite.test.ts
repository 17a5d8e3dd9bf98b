import { describe, expect, test } from 'vitest';

// 600 000 itérations : quelques secondes sur une machine chargée, d'où des délais larges.
import { pbkdf2Sha256 } from './pbkdf2Logiciel';
import { genererSelHex, hacherSecret, hexEnOctets, octetsEnHex } from './securite';

// Valeurs attendues calculées indépendamment (hashlib.pbkdf2_hmac de Python ; RFC 7914 §11 pour la première).
describe('hacherSecret (PBKDF2-HMAC-SHA-256, 32 octets en hexadécimal)', () => {
  test.each([
    ['passwd', '73616c74', 1, '55ac046e56e3089fec1691c22544b605f94185216dde0465e68b9d57c20dacbc'],
    ['password', '73616c74', 4096, 'c5e478d59288c841aa530db6845c4c8d962893a001ce4e11a4963873aa98134a'],
  ])('vecteur connu %s / %s / %i itérations', async (secret, sel, iterations, attendu) => {
    expect(await hacherSecret(secret, sel, iterations)).toBe(attendu);
  }, 30_000);

  test('600 000 itérations par défaut, sel lu paire par paire, secret non rogné en UTF-8', async () => {
    expect(await hacherSecret('123456', '000102030405060708090a0b0c0d0e0f')).toBe('93922e39f17be3ac82ee49e41b689b2f825ffcb9b18c64406350c92b4fa3c59c');
    expect(await hacherSecret('Mot dé passe ', 'a0b1c2d3e4f5061728394a5b6c7d8e9f')).toBe('ed9987ade6b9a51d73d43fe8e3b1f71ec07b30ca6df83607e04e8f4c4c881a2f');
  }, 30_000);
});

test('sels : 32 caractères hexadécimaux minuscules, tirés au hasard ; conversions réciproques', () => {
  const a = genererSelHex();
  expect(a).toMatch(/^[0-9a-f]{32}$/);
  expect(genererSelHex()).not.toBe(a);
  expect(genererSelHex(4)).toMatch(/^[0-9a-f]{8}$/);
  expect(octetsEnHex(hexEnOctets('00ff10a7'))).toBe('00ff10a7');
  expect([...hexEnOctets('0a0b')]).toEqual([10, 11]);
});

describe('calcul logiciel (pages sans crypto.subtle)', () => {
  test.each([
    ['passwd', '73616c74', 1, '55ac046e56e3089fec1691c22544b605f94185216dde0465e68b9d57c20dacbc'],
    ['password', '73616c74', 4096, 'c5e478d59288c841aa530db6845c4c8d962893a001ce4e11a4963873aa98134a'],
    ['123456', '000102030405060708090a0b0c0d0e0f', 600000, '93922e39f17be3ac82ee49e41b689b2f825ffcb9b18c64406350c92b4fa3c59c'],
  ])('même résultat que la cryptographie native : %s / %s / %i', async (secret, sel, iterations, attendu) => {
    expect(octetsEnHex(pbkdf2Sha256(new TextEncoder().encode(secret), hexEnOctets(sel), iterations))).toBe(attendu);
  }, 60_000);

  test('mot de passe long (> 64 octets, clé HMAC hachée d’abord) et sel long', async () => {
    const secret = 'une phrase de passe bien plus longue que soixante-quatre octets, accents compris : éàü';
    const sel = 'ab'.repeat(70);
    expect(octetsEnHex(pbkdf2Sha256(new TextEncoder().encode(secret), hexEnOctets(sel), 3))).toBe(await hacherSecret(secret, sel, 3));
  });
});
