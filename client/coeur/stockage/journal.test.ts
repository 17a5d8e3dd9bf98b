import 'fake-indexeddb/auto';
import { createHash } from 'node:crypto';
import { afterEach, beforeEach, describe, expect, test, vi } from 'vitest';
import { db } from './base';
import { HASH_INITIAL, prochainHorodatage, texteEntree } from './chaine';
import { enregistrerFiche, supprimerFiches } from './fiches';
import { ajouterJournal, comparerEntrees, verifierJournal } from './journal';
import { baseNeuve, journalOrdonne } from './outilsTest';
import type { EntreeJournal } from './types';

const T = 'suivi_arv_grossesse';
const sha = (t: string) => createHash('sha256').update(t, 'utf8').digest('hex');

beforeEach(baseNeuve);
afterEach(() => vi.useRealTimers());

describe('ajouterJournal', () => {
  test('première entrée chaînée sur 64 zéros, empreinte SHA-256 UTF-8 des six champs', async () => {
    const e = await ajouterJournal('proprietaire', 'INITIALISATION', 'appareil_maitre', 'Maternité de Makélékélé');
    expect(e.hash_precedent).toBe(HASH_INITIAL);
    expect(e.hash_courant).toBe(sha(`${HASH_INITIAL}|${e.horodatage}|proprietaire|INITIALISATION|appareil_maitre|Maternité de Makélékélé`));
    expect(e.hash_courant).toMatch(/^[0-9a-f]{64}$/);
    const suivante = await ajouterJournal('proprietaire', 'ARRET_WIFI_LOCAL', 'serveur_lan', 'arrete');
    expect(suivante.hash_precedent).toBe(e.hash_courant);
    expect(await db.journal.get(suivante.id)).toEqual(suivante);
  });

  test('journal vide : intact, total 0', async () => {
    expect(await verifierJournal()).toEqual({ intact: true, total: 0 });
  });
});

describe('horodatage strictement croissant', () => {
  test('horloge figée : chaque entrée prend +1 ms, l’ordre relu est l’ordre d’écriture et la chaîne reste intacte', async () => {
    vi.useFakeTimers({ toFake: ['Date'] });
    vi.setSystemTime(new Date('2026-11-20T10:00:00.000Z'));
    const ecrites: EntreeJournal[] = [];
    for (let i = 0; i < 40; i++) ecrites.push(await ajouterJournal('u', 'MAJ_PARAMETRES', 'structure', `n${i}`));
    const relues = await journalOrdonne();
    expect(relues.map((e) => e.id)).toEqual(ecrites.map((e) => e.id));
    expect(relues[0].horodatage).toBe('2026-11-20T10:00:00.000Z');
    expect(relues[39].horodatage).toBe('2026-11-20T10:00:00.039Z');
    expect(await verifierJournal()).toEqual({ intact: true, total: 40 });
  });

  test('horloge qui recule : la suite reste après la dernière entrée', async () => {
    vi.useFakeTimers({ toFake: ['Date'] });
    vi.setSystemTime(new Date('2026-11-20T10:00:00.500Z'));
    await ajouterJournal('u', 'MAJ_PARAMETRES', 'structure', 'a');
    vi.setSystemTime(new Date('2026-11-20T09:00:00.000Z'));
    const b = await ajouterJournal('u', 'MAJ_PARAMETRES', 'structure', 'b');
    expect(b.horodatage).toBe('2026-11-20T10:00:00.501Z');
  });

  test.each([
    [undefined, 1000, '1970-01-01T00:00:01.000Z'],
    ['1970-01-01T00:00:00.999Z', 1000, '1970-01-01T00:00:01.000Z'],
    ['1970-01-01T00:00:01.000Z', 1000, '1970-01-01T00:00:01.001Z'],
    ['illisible', 1000, '1970-01-01T00:00:01.000Z'],
  ])('prochainHorodatage(%j, %d) = %s', (precedent, maintenant, attendu) => {
    expect(prochainHorodatage(precedent, maintenant)).toBe(attendu);
  });
});

describe('écritures concurrentes sérialisées', () => {
  test('ajouts, enregistrements et suppressions lancés sans attendre : une seule chaîne, sans fourche', async () => {
    vi.useFakeTimers({ toFake: ['Date'] });
    vi.setSystemTime(new Date('2026-11-20T10:00:00.000Z'));
    const taches: Promise<unknown>[] = [];
    for (let i = 0; i < 15; i++) {
      taches.push(enregistrerFiche(T, { id: `f${i}`, quantite: i }, 'u'));
      taches.push(ajouterJournal('u', 'DEMARRAGE_WIFI_LOCAL', 'http://192.168.1.2:47820', 'actif'));
      if (i % 3 === 0) taches.push(supprimerFiches(T, [`f${i}`], 'u'));
    }
    await Promise.all(taches);
    const entrees = await journalOrdonne();
    expect(entrees).toHaveLength(35);
    expect(new Set(entrees.map((e) => e.hash_precedent)).size).toBe(35);
    expect(await verifierJournal()).toEqual({ intact: true, total: 35 });
  });
});

describe('verifierJournal : détection des altérations', () => {
  // Entrées espacées de 10 ms pour pouvoir retoucher un horodatage sans changer l'ordre.
  async function journalDeCinq(): Promise<EntreeJournal[]> {
    vi.useFakeTimers({ toFake: ['Date'] });
    let t = Date.parse('2026-11-20T10:00:00.000Z');
    for (const d of ['un', 'deux', 'trois', 'quatre', 'cinq']) {
      vi.setSystemTime(t);
      t += 10;
      await ajouterJournal('u', 'MAJ_PARAMETRES', 'structure', d);
    }
    vi.useRealTimers();
    return journalOrdonne();
  }

  const champs = ['hash_precedent', 'utilisateur', 'action', 'cible', 'details', 'hash_courant'] as const;
  test.each(champs.flatMap((champ) => [0, 2, 4].map((pos) => [champ, pos] as const)))(
    'un caractère changé dans %s de l’entrée %d est signalé à sa position',
    async (champ, pos) => {
      const entrees = await journalDeCinq();
      const e = entrees[pos];
      const v = e[champ];
      await db.journal.update(e.id, { [champ]: (v[0] === 'x' ? 'y' : 'x') + v.slice(1) });
      expect(await verifierJournal()).toEqual({ intact: false, total: 5, anomalieIndex: pos });
    },
  );

  test('horodatage retouché d’une milliseconde (ordre inchangé) : signalé', async () => {
    const entrees = await journalDeCinq();
    await db.journal.update(entrees[3].id, { horodatage: '2026-11-20T10:00:00.031Z' });
    expect(await verifierJournal()).toEqual({ intact: false, total: 5, anomalieIndex: 3 });
  });

  test.each([0, 2, 4])('entrée %d supprimée : la suivante est signalée', async (pos) => {
    const entrees = await journalDeCinq();
    await db.journal.delete(entrees[pos].id);
    const attendu = pos === 4 ? { intact: true, total: 4 } : { intact: false, total: 4, anomalieIndex: pos };
    expect(await verifierJournal()).toEqual(attendu);
  });

  test('entrée forgée cohérente insérée au milieu : le lien de l’entrée suivante casse', async () => {
    const entrees = await journalDeCinq();
    const forgee: EntreeJournal = {
      id: 'forgee',
      hash_precedent: entrees[1].hash_courant,
      horodatage: '2026-11-20T10:00:00.015Z',
      utilisateur: 'intrus',
      action: 'MAJ_PARAMETRES',
      cible: 'structure',
      details: 'ajoutée',
      hash_courant: '',
    };
    forgee.hash_courant = sha(texteEntree(forgee));
    await db.journal.add(forgee);
    expect(await verifierJournal()).toEqual({ intact: false, total: 6, anomalieIndex: 3 });
  });
});

describe('ordre de lecture', () => {
  test('le tri en mémoire suit l’ordre de l’index horodatage (égalités départagées par id)', async () => {
    const h = ['2026-01-01T00:00:00.002Z', '2026-01-01T00:00:00.001Z', '2026-01-01T00:00:00.001Z', '2025-12-31T23:59:59.999Z'];
    const ids = ['b', 'z', 'a', 'Z'];
    await db.journal.bulkAdd(h.map((horodatage, i) => ({ id: ids[i], horodatage, utilisateur: 'u', action: 'A', cible: 'c', details: 'd', hash_precedent: '', hash_courant: '' })));
    const parIndex = (await journalOrdonne()).map((e) => e.id);
    expect(parIndex).toEqual(['Z', 'a', 'z', 'b']);
    expect((await db.journal.toArray()).sort(comparerEntrees).map((e) => e.id)).toEqual(parIndex);
  });
});
