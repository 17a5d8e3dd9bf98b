import { createHash } from 'node:crypto';
import { describe, expect, test, vi, afterEach } from 'vitest';
import { nouvelUuid, sha256Hex } from './empreinte';
import { sha256Logiciel } from './sha256';
import { creerSequentiel } from './sequentiel';

const hexNode = (octets: Uint8Array) => createHash('sha256').update(octets).digest('hex');
const hex = (o: Uint8Array) => Buffer.from(o).toString('hex');

afterEach(() => vi.unstubAllGlobals());

describe('empreintes', () => {
  test('le calcul logiciel égale SHA-256 sur des tailles autour des blocs de 64 octets', () => {
    for (const n of [0, 1, 55, 56, 63, 64, 65, 119, 120, 1000]) {
      const octets = new Uint8Array(n).map((_, i) => (i * 31 + n) & 0xff);
      expect(hex(sha256Logiciel(octets)), `taille ${n}`).toBe(hexNode(octets));
    }
  });

  test('sans WebCrypto (page servie en HTTP sur le réseau local) : même empreinte, UUID v4 valides', async () => {
    const texte = 'ééé|Maternité|💊';
    const attendu = await sha256Hex(texte);
    expect(attendu).toBe(createHash('sha256').update(texte, 'utf8').digest('hex'));
    const cryptoReel = (await import('node:crypto')).webcrypto;
    vi.stubGlobal('crypto', { getRandomValues: (t: Uint8Array) => cryptoReel.getRandomValues(t) });
    expect(await sha256Hex(texte)).toBe(attendu);
    const ids = new Set(Array.from({ length: 50 }, nouvelUuid));
    expect(ids.size).toBe(50);
    for (const id of ids) expect(id).toMatch(/^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/);
  });
});

describe('creerSequentiel', () => {
  test('une tâche commence après la fin de la précédente, même en échec', async () => {
    const file = creerSequentiel();
    const trace: string[] = [];
    const tache = (nom: string, ms: number, echoue = false) => () =>
      new Promise<string>((ok, ko) => {
        trace.push(`début ${nom}`);
        setTimeout(() => {
          trace.push(`fin ${nom}`);
          if (echoue) ko(new Error(nom));
          else ok(nom);
        }, ms);
      });
    const resultats = await Promise.allSettled([file(tache('a', 20)), file(tache('b', 1, true)), file(tache('c', 1))]);
    expect(trace).toEqual(['début a', 'fin a', 'début b', 'fin b', 'début c', 'fin c']);
    expect(resultats.map((r) => r.status)).toEqual(['fulfilled', 'rejected', 'fulfilled']);
  });
});
