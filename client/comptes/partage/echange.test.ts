import 'fake-indexeddb/auto';
import { beforeEach, describe, expect, test, vi } from 'vitest';
import { db } from '../../coeur/stockage/base';
import { enregistrerFiche } from '../../coeur/stockage/fiches';
import { lireMarqueurs } from '../../coeur/stockage/operationsMarqueurs';
import { META_INVITATIONS } from '../../coeur/stockage/clesStockage';
import { baseNeuve, journalOrdonne } from '../../coeur/stockage/outilsTest';
import type { ResultatLan } from '../../coeur/hote/serveurLan';
import { creerEchange, type PortsEchange } from './echange';

const T = 'dossiers_meres_ptme';

/** Hôte factice : une file de résultats de tirage, les instantanés poussés. */
function hoteFactice(tirages: unknown[]) {
  const pousses: string[] = [];
  let compteur = 0;
  const surFichesAppliquees = vi.fn<(nombre: number) => void>();
  const surEtat = vi.fn<(sessions: unknown, revision: unknown) => void>();
  const ports: PortsEchange & { surFichesAppliquees: typeof surFichesAppliquees; surEtat: typeof surEtat } = {
    actif: () => true,
    tirer: vi.fn(async (): Promise<ResultatLan<unknown>> => {
      const suivant = tirages.shift();
      if (suivant instanceof Error) return { ok: false, message: suivant.message };
      return { ok: true, message: '', valeur: suivant ?? { mutations: [], sessions: [], revision: 0 } };
    }),
    pousser: vi.fn(async (json: string) => {
      pousses.push(json);
      return { ok: true, message: '' };
    }),
    instantane: async () => `instantane-${++compteur}`,
    surFichesAppliquees,
    surEtat,
  };
  return { ports, pousses };
}

const upsert = (record: Record<string, unknown>, utilisateur = 'awa.k') => ({ type: 'upsert', table: T, record, utilisateur });

beforeEach(baseNeuve);

describe('tirerModifications', () => {
  test('drapeaux d’exemple et de formation venus d’un collaborateur ignorés : ceux du poste restent', async () => {
    await enregistrerFiche(T, { id: 'reel', code_patiente: 'A' }, 'proprietaire');
    await enregistrerFiche(T, { id: 'exemple', code_patiente: 'E', est_exemple: true }, 'proprietaire');
    const drapeaux = { est_exemple: true, est_formation: true };
    const { ports } = hoteFactice([
      {
        mutations: [
          upsert({ id: 'reel', op_uuid: 'o1', code_patiente: 'A2', ...drapeaux }),
          upsert({ id: 'neuve', op_uuid: 'o2', code_patiente: 'N', ...drapeaux }),
          upsert({ id: 'exemple', op_uuid: 'o3', code_patiente: 'E2', est_exemple: false }),
        ],
      },
    ]);
    expect(await creerEchange(ports).tirerModifications()).toEqual({ fait: true, appliquees: 3 });
    const lues = Object.fromEntries((await db.fiches(T).toArray()).map((f) => [f.id, [f.code_patiente, f.est_exemple, f.est_formation]]));
    expect(lues).toEqual({ reel: ['A2', false, false], neuve: ['N', false, false], exemple: ['E2', true, false] });
  });

  test('poussée refusée par l’hôte : pousserInstantane le dit avec la raison', async () => {
    const { ports } = hoteFactice([]);
    ports.pousser = async () => ({ ok: false, message: 'Snapshot JSON invalide : trop profond' });
    expect(await creerEchange(ports).pousserInstantane()).toEqual({
      ok: false,
      message: "Les données du poste n'ont pas pu être transmises au serveur Wi-Fi local : Snapshot JSON invalide : trop profond",
    });
  });

  test('upsert rejoué (même op_uuid) appliqué une fois ; fiche inconnue créée en version 1 ; journal au nom du collaborateur', async () => {
    const m = upsert({ id: 'r1', op_uuid: 'op-1', code_patiente: 'DOS-9' });
    const { ports, pousses } = hoteFactice([{ mutations: [m], sessions: [], revision: 3 }, { mutations: [m], sessions: [], revision: 4 }]);
    const echange = creerEchange(ports);
    const avant = Date.now();
    expect(await echange.tirerModifications()).toEqual({ fait: true, appliquees: 1 });
    await echange.tirerModifications();
    const fiche = await db.fiches(T).get('r1');
    expect(fiche).toMatchObject({ code_patiente: 'DOS-9', version_enregistrement: 1, est_formation: false });
    expect(Date.parse(String(fiche?.cree_le))).toBeGreaterThanOrEqual(avant - 1);
    const journal = await journalOrdonne();
    expect(journal.map((e) => [e.utilisateur, e.action])).toEqual([['awa.k', 'CREATION']]);
    expect(pousses).toHaveLength(2);
    expect(ports.surEtat).toHaveBeenLastCalledWith([], 4);
  });

  test('modification d’une fiche connue : valeurs remplacées, version + 1, cree_le gardé ; utilisateur par défaut', async () => {
    const a = await enregistrerFiche(T, { id: 'r1', code_patiente: 'A', centre_suivi: 'CSI' }, 'proprietaire');
    const { ports } = hoteFactice([{ mutations: [{ type: 'upsert', table: T, record: { id: 'r1', op_uuid: 'op-2', code_patiente: 'B' } }] }]);
    await creerEchange(ports).tirerModifications();
    expect(await db.fiches(T).get('r1')).toMatchObject({ code_patiente: 'B', centre_suivi: 'CSI', version_enregistrement: 2, cree_le: a.cree_le });
    expect((await journalOrdonne()).at(-1)).toMatchObject({ utilisateur: 'collab_wifi', action: 'MODIFICATION' });
  });

  test('suppression d’une fiche absente : marqueur et entrée quand même ; formes inconnues ignorées', async () => {
    const { ports } = hoteFactice([
      {
        mutations: [
          { type: 'delete', table: T, id: 'absent', utilisateur: 'awa.k' },
          { type: 'vider', table: T },
          { type: 'upsert', table: 'comptes', record: { id: 'pirate' } },
          { type: 'upsert', table: T },
          null,
        ],
      },
    ]);
    expect(await creerEchange(ports).tirerModifications()).toEqual({ fait: true, appliquees: 1 });
    expect(await lireMarqueurs()).toMatchObject([{ table: T, id: 'absent', deleted_by: 'awa.k' }]);
    expect((await journalOrdonne()).map((e) => e.action)).toEqual(['SUPPRESSION_GROUPEE']);
    expect(await db.comptes.count()).toBe(0);
    expect(ports.surFichesAppliquees).toHaveBeenCalledWith(1);
  });

  test('comptes_maj : secrets personnalisés repris, accès (actif, rôle) gardé par le poste, compte inconnu refusé ; invitations_maj stockées', async () => {
    await db.comptes.put({ id: 'c1', identifiant: 'awa.k', role: 'operateur', actif: false, premier_acces: true, sel_hex: 'ancien' });
    const comptes_maj = [
      { id: 'c1', identifiant: 'awa.k', role: 'gestionnaire', actif: true, premier_acces: false, sel_hex: 'nouveau', pin_hash_hex: 'p' },
      { id: 'inconnu', identifiant: 'x', role: 'proprietaire', actif: true },
    ];
    const invitations_maj = [{ code: '123456', statut: 'utilisee' }];
    const surInvitations = vi.fn();
    const surComptes = vi.fn();
    const { ports } = hoteFactice([{ mutations: [], comptes_maj, invitations_maj, sessions: [{ token: 't' }], revision: 9 }]);
    await creerEchange({ ...ports, surInvitations, surComptes }).tirerModifications();
    expect(await db.comptes.toArray()).toEqual([
      { id: 'c1', identifiant: 'awa.k', role: 'operateur', actif: false, premier_acces: false, sel_hex: 'nouveau', pin_hash_hex: 'p' },
    ]);
    expect((await db.meta.get(META_INVITATIONS))?.valeur).toEqual(invitations_maj);
    expect(surInvitations).toHaveBeenCalledWith(invitations_maj);
    expect(surComptes).toHaveBeenCalledOnce();
    expect(ports.surFichesAppliquees).not.toHaveBeenCalled();
  });

  test('un seul cycle à la fois ; un échec est silencieux et le tic suivant réessaie', async () => {
    let liberer: () => void = () => undefined;
    const { ports, pousses } = hoteFactice([]);
    const tirer = ports.tirer;
    ports.tirer = vi.fn(() => new Promise<ResultatLan<unknown>>((r) => (liberer = () => r({ ok: true, message: '', valeur: { mutations: [] } }))));
    const echange = creerEchange(ports);
    const premier = echange.tirerModifications();
    expect(await echange.tirerModifications()).toEqual({ fait: false, appliquees: 0 });
    expect(ports.tirer).toHaveBeenCalledOnce();
    liberer();
    await premier;
    expect(echange.enCours()).toBe(false);

    ports.tirer = vi.fn(async () => {
      throw new Error('hôte parti');
    });
    expect(await echange.tirerModifications()).toEqual({ fait: false, appliquees: 0 });
    ports.tirer = tirer;
    expect((await echange.tirerModifications()).fait).toBe(true);
    expect(pousses).toHaveLength(2);
  });

  test('partage arrêté : rien n’est tiré ni poussé ; instantané inchangé : pas de poussée', async () => {
    const { ports, pousses } = hoteFactice([]);
    await creerEchange({ ...ports, actif: () => false }).tirerModifications();
    expect(ports.tirer).not.toHaveBeenCalled();
    await creerEchange({ ...ports, instantane: async () => null }).tirerModifications();
    expect(pousses).toEqual([]);
  });
});
