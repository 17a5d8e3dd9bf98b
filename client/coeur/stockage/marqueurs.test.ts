import 'fake-indexeddb/auto';
import { beforeEach, describe, expect, test } from 'vitest';
import { db } from './base';
import { enregistrerFiche, supprimerFiches } from './fiches';
import { fusionnerListes, MARQUEURS_MAX } from './marqueurs';
import { appliquerMarqueurs, fusionnerMarqueurs, lireMarqueurs } from './operationsMarqueurs';
import { baseNeuve, journalOrdonne } from './outilsTest';
import type { MarqueurSuppression } from './types';

const T = 'depistage_pcr_nourrisson';
const m = (table: string, id: string, deleted_at = '2026-01-01T00:00:00.000Z'): MarqueurSuppression => ({
  table,
  id,
  deleted_at,
  deleted_by: 'u',
});

beforeEach(baseNeuve);

describe('liste des marqueurs', () => {
  test('fusion : ordre d’entrée des clés, remplacement sur place, plafond en gardant les plus récentes', () => {
    const stockes = [m(T, 'a'), m(T, 'b'), m('autre', 'a')];
    const fusion = fusionnerListes(stockes, [m(T, 'c'), m(T, 'a', '2026-02-02T00:00:00.000Z'), { table: '', id: 'x' }, 'abîmé', null]);
    expect(fusion.map((x) => `${x.table}|${x.id}|${x.deleted_at.slice(5, 7)}`)).toEqual([
      `${T}|a|02`,
      `${T}|b|01`,
      'autre|a|01',
      `${T}|c|01`,
    ]);
    const beaucoup = Array.from({ length: 2001 }, (_, i) => m(T, `n${i}`));
    const coupee = fusionnerListes([], beaucoup);
    expect(coupee).toHaveLength(MARQUEURS_MAX);
    expect(coupee[0].id).toBe('n1');
    expect(coupee.at(-1)?.id).toBe('n2000');
  });

  test.each([undefined, 'texte', { a: 1 }, 42])('valeur stockée %j → liste vide', async (valeur) => {
    if (valeur !== undefined) await db.meta.put({ cle: 'tombstones_sync', valeur });
    expect(await lireMarqueurs()).toEqual([]);
  });

  test('2 001 suppressions distinctes puis une resuppression : 2 000 plus récentes, date rafraîchie sur place', async () => {
    for (let i = 0; i < 2001; i += 500) {
      const ids = Array.from({ length: Math.min(500, 2001 - i) }, (_, k) => `id${i + k}`);
      await supprimerFiches(T, ids, 'u');
    }
    let liste = await lireMarqueurs();
    expect(liste).toHaveLength(2000);
    expect(liste[0].id).toBe('id1');
    expect(liste.at(-1)?.id).toBe('id2000');
    const avant = liste[10];
    await new Promise((r) => setTimeout(r, 3));
    await supprimerFiches(T, [avant.id], 'v');
    liste = await lireMarqueurs();
    expect(liste).toHaveLength(2000);
    expect(liste[10].id).toBe(avant.id);
    expect(liste[10].deleted_at > avant.deleted_at).toBe(true);
    expect(liste[10].deleted_by).toBe('v');
  });

  test('fusionnerMarqueurs stocke et rend la liste fusionnée', async () => {
    await supprimerFiches(T, ['a'], 'u');
    const liste = await fusionnerMarqueurs([m(T, 'b'), m(T, 'a', '2030-01-01T00:00:00.000Z')]);
    expect(liste.map((x) => [x.id, x.deleted_at.slice(0, 4)])).toEqual([
      ['a', '2030'],
      ['b', '2026'],
    ]);
    expect(await lireMarqueurs()).toEqual(liste);
  });
});

describe('appliquerMarqueurs', () => {
  test('supprime les fiches présentes, compte une fois, fusionne tout, écrit SYNC_TOMBSTONES', async () => {
    await enregistrerFiche(T, { id: 'a' }, 'u');
    await enregistrerFiche(T, { id: 'b' }, 'u');
    await enregistrerFiche('observance_visites_communaute', { id: 'a' }, 'u');
    const n = await appliquerMarqueurs(
      [m(T, 'a'), m(T, 'a'), m(T, 'absent'), m('observance_visites_communaute', 'a'), m('table_inconnue', 'z'), m(T, '')],
      'collab_wifi',
    );
    expect(n).toBe(2);
    expect(await db.fiches(T).toArray()).toHaveLength(1);
    expect((await lireMarqueurs()).map((x) => `${x.table}|${x.id}`)).toEqual([
      `${T}|a`,
      `${T}|absent`,
      'observance_visites_communaute|a',
      'table_inconnue|z',
    ]);
    expect((await journalOrdonne()).at(-1)).toMatchObject({
      action: 'SYNC_TOMBSTONES',
      cible: 'sync_locale',
      details: 'nb=2',
      utilisateur: 'collab_wifi',
    });
  });

  test('table inconnue : rien de supprimé, marqueurs gardés, pas d’entrée', async () => {
    expect(await appliquerMarqueurs([m('comptes', 'x')], 'u')).toBe(0);
    expect(await lireMarqueurs()).toEqual([m('comptes', 'x')]);
    expect(await db.journal.count()).toBe(0);
  });

  test('liste vide : 0 et rien d’écrit', async () => {
    expect(await appliquerMarqueurs([], 'u')).toBe(0);
    expect(await db.meta.count()).toBe(0);
  });
});
