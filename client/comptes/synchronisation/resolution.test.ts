import 'fake-indexeddb/auto';
import { beforeEach, describe, expect, test } from 'vitest';
import { db, type FicheModule } from '../../coeur/stockage';
import { baseNeuve } from '../../coeur/stockage/outilsTest';
import type { ConflitEnAttente, PassageConflitWifi, RequeteMutationConflit } from '../../coeur/socle/conflits';
import { resoudreConflit, type ChoixConflit } from './resolution';

const T = 'suivi_arv_grossesse';
const local = { id: 'id-1', op_uuid: 'op-l', version_enregistrement: 4, statut: 'Local' } as unknown as FicheModule;
const distant = { id: 'id-1', op_uuid: 'op-d', version_enregistrement: 6, statut: 'Maître' } as unknown as FicheModule;
const conflitWifi: ConflitEnAttente = { table: T, id: 'id-1', local, distant, source: 'wifi' };

/** Passage Wi-Fi enregistreur : ce que le mode collaborateur aurait reçu, dans l'ordre. */
function passage(session: boolean, panne = false) {
  const appels: (string | RequeteMutationConflit)[] = [];
  const wifi: PassageConflitWifi = {
    sessionActive: () => session,
    envoyerMutationForcee: async (r) => {
      if (panne) throw new Error('réseau coupé');
      appels.push(r);
    },
    retirerDeLaFile: (table, id) => void appels.push(`file:${table}:${id}`),
    relireInstantane: async () => void appels.push('instantane'),
  };
  return { wifi, appels };
}

beforeEach(baseNeuve);

describe('résolution d’un conflit Wi-Fi avec une session', () => {
  test.each<[ChoixConflit, number]>([
    ['local', 1],
    ['distant', 0],
  ])('choix %s : requête forcée seulement pour garder sa version, puis file nettoyée et instantané relu', async (choix, requetes) => {
    const { wifi, appels } = passage(true);
    expect(await resoudreConflit(conflitWifi, choix, { utilisateur: 'op', wifi, recompter: () => undefined })).toEqual({ ok: true, message: '' });
    expect(appels.slice(requetes)).toEqual([`file:${T}:id-1`, 'instantane']);
    if (requetes) {
      const r = appels[0] as RequeteMutationConflit;
      expect(Object.keys(r)).toEqual(['op_uuid', 'type', 'table', 'record', 'base_version', 'cree_le']);
      expect(r).toMatchObject({ type: 'upsert', table: T, record: local, base_version: 6 });
      expect(r.op_uuid).toMatch(/^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/);
      expect(r.op_uuid).not.toBe(local.op_uuid);
    }
    // Rien n'est écrit dans la base du navigateur.
    expect(await db.fiches(T).count()).toBe(0);
    expect(await db.journal.count()).toBe(0);
  });

  test('une requête qui échoue laisse le conflit (résultat en échec, file et instantané intacts)', async () => {
    const { wifi, appels } = passage(true, true);
    const r = await resoudreConflit(conflitWifi, 'local', { utilisateur: 'op', wifi, recompter: () => undefined });
    expect(r).toEqual({ ok: false, message: 'Erreur inattendue : réseau coupé' });
    expect(appels).toEqual([]);
  });
});

test.each<[string, ReturnType<typeof passage> | undefined]>([
  ['sans session', passage(false)],
  ['sans mode collaborateur', undefined],
])('conflit Wi-Fi %s : résolu dans la base locale comme un conflit de paquet', async (_cas, p) => {
  const r = await resoudreConflit(conflitWifi, 'distant', { utilisateur: '', wifi: p?.wifi, recompter: () => undefined });
  expect(r).toEqual({ ok: true, message: 'Conflit résolu sur id-1 (version distante appliquée).' });
  expect(await db.fiches(T).get('id-1')).toMatchObject({ statut: 'Maître', version_enregistrement: 7 });
  expect((await db.journal.toArray()).map((e) => [e.utilisateur, e.action])).toEqual([['proprietaire', 'CONFLIT_RESOLU_DISTANT']]);
  expect(p?.appels ?? []).toEqual([]);
});
