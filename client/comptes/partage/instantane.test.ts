import 'fake-indexeddb/auto';
import { beforeEach, describe, expect, test, vi } from 'vitest';
import { catalogue } from '../../coeur/catalogue';
import { db } from '../../coeur/stockage/base';
import { enregistrerFiche, supprimerFiches } from '../../coeur/stockage/fiches';
import { META_INVITATIONS, PARAMETRE_STRUCTURE } from '../../coeur/stockage/clesStockage';
import { baseNeuve } from '../../coeur/stockage/outilsTest';
import { structureParDefaut } from '../../coeur/structure';
import type { Invitation } from '../../coeur/socle/etatPartage';
import { construireInstantane, MiroirInstantane, type MemoireInstantane } from './instantane';

const T = 'dossiers_meres_ptme';
const memoire: MemoireInstantane = { structure: { ...structureParDefaut(), nomOrganisme: 'En mémoire' }, invitations: [] };

beforeEach(baseNeuve);

describe('construireInstantane', () => {
  test('membres dans l’ordre, formation écartée, exemples gardés, comptes entiers, repli sur la mémoire', async () => {
    await enregistrerFiche(T, { id: 'vraie', code_patiente: 'A' }, 'u');
    await enregistrerFiche(T, { id: 'exemple', est_exemple: true }, 'u');
    await enregistrerFiche(T, { id: 'formation' }, 'u', true);
    await db.comptes.put({ id: 'c1', identifiant: 'awa', sel_hex: 'ab', pin_hash_hex: 'cd', actif: true });
    const inv = { code: '000123', expire_le: '2026-12-13T10:15:00.000Z' };
    await db.meta.put({ cle: META_INVITATIONS, valeur: [inv] });

    const doc = JSON.parse(await construireInstantane(memoire));
    expect(Object.keys(doc)).toEqual(['app_nom', 'app_version', 'identifiant_paquet', 'structure', 'comptes', 'invitations', 'tables', 'tombstones']);
    expect(doc).toMatchObject({ app_nom: 'KALOMA PTME', app_version: '1.0.0', identifiant_paquet: 'com.kaloma.ptme' });
    expect(doc.structure.nomOrganisme).toBe('En mémoire');
    expect(doc.comptes).toEqual([{ id: 'c1', identifiant: 'awa', sel_hex: 'ab', pin_hash_hex: 'cd', actif: true }]);
    expect(doc.invitations).toEqual([{ ...inv, expire_le_ms: Date.parse(inv.expire_le) }]);
    expect(Object.keys(doc.tables)).toEqual(catalogue.map((m) => m.table));
    expect(doc.tables[T].map((f: { id: string }) => f.id).sort()).toEqual(['exemple', 'vraie']);
    expect(doc.tombstones).toEqual([]);
  });

  test('structure enregistrée posée sur les défauts ; invitations en mémoire quand la clé est absente', async () => {
    await db.parametres.put({ cle: PARAMETRE_STRUCTURE, valeur: { nomOrganisme: 'Maternité de Bacongo' } });
    const inv = { code: '999999', expire_le: '2026-01-01T00:00:00.000Z', expire_le_ms: 5 } as Invitation;
    const doc = JSON.parse(await construireInstantane({ ...memoire, invitations: [inv] }));
    expect(doc.structure).toEqual({ ...structureParDefaut(), nomOrganisme: 'Maternité de Bacongo' });
    expect(doc.invitations).toEqual([inv]);
  });
});

describe('MiroirInstantane', () => {
  test('donne les mêmes octets que la reconstruction complète après chaque sorte d’écriture', async () => {
    const lot = [17, 2, 40, 10, 33, 5].map((n) => ({ id: `k-${String(n).padStart(2, '0')}`, op_uuid: `o${n}`, version_enregistrement: 1, cree_le: 'x', modifie_le: 'x', est_exemple: false, est_formation: false, n }));
    const miroir = new MiroirInstantane();
    try {
      const etapes: [string, () => Promise<unknown>][] = [
        ['fiche créée', () => enregistrerFiche(T, { id: 'a', code_patiente: 'A' }, 'u')],
        ['autre module', () => enregistrerFiche(catalogue[3].table, { id: 'b' }, 'u')],
        ['fiche de formation', () => enregistrerFiche(T, { id: 'f' }, 'u', true)],
        ['fiche modifiée', () => enregistrerFiche(T, { id: 'a', code_patiente: 'A2' }, 'u')],
        ['suppression (marqueur)', () => supprimerFiches(T, ['a'], 'u')],
        ['compte', () => db.comptes.put({ id: 'c', identifiant: 'x' })],
        ['structure', () => db.parametres.put({ cle: PARAMETRE_STRUCTURE, valeur: { nomOrganisme: 'Y' } })],
        ['invitations', () => db.meta.put({ cle: META_INVITATIONS, valeur: [{ code: '1', expire_le: '2026-01-01T00:00:00.000Z' }] })],
        ['lot écrit directement (clés dans le désordre)', () => db.fiches(T).bulkPut(lot)],
        ['une fiche du lot passe en formation', () => db.fiches(T).put({ ...lot[3], est_formation: true })],
        ['suppression groupée', () => supprimerFiches(T, ['k-10', 'k-02', 'absente'], 'u')],
        ['table vidée', () => db.fiches(T).clear()],
      ];
      let precedent = (await miroir.construire(memoire)).json;
      expect(precedent).toBe(await construireInstantane(memoire));
      for (const [nom, ecrire] of etapes) {
        await ecrire();
        const { json, change } = await miroir.construire(memoire);
        expect(json, nom).toBe(await construireInstantane(memoire));
        expect(change, nom).toBe(nom !== 'fiche de formation');
        precedent = json;
      }
      expect((await miroir.construire(memoire)).change).toBe(false);
      await enregistrerFiche(T, { id: 'z' }, 'u');
      await miroir.construire(memoire);
      expect(miroir.nombres()[T]).toBe(1);
      expect(precedent).not.toContain('"id":"f"');
    } finally {
      miroir.fermer();
    }
  });

  test('une fiche écrite est relue seule : la table entière ne l’est pas, même à plusieurs écritures entre deux lectures', async () => {
    const lot = Array.from({ length: 120 }, (_, n) => ({ id: `k-${String(n).padStart(3, '0')}`, op_uuid: `o${n}`, version_enregistrement: 1, cree_le: 'x', modifie_le: 'x', est_exemple: false, est_formation: false }));
    await db.fiches(T).bulkPut(lot);
    const miroir = new MiroirInstantane();
    const lectures = vi.spyOn(Object.getPrototypeOf(db.fiches(T)), 'toArray');
    try {
      await miroir.construire(memoire);
      const completes = lectures.mock.calls.length;
      // Plusieurs clés dans l'arbre de plages signalé : gauche, droite et milieu de l'ordre des clés.
      await enregistrerFiche(T, { id: 'k-060', code_patiente: 'modifiée' }, 'collab');
      await enregistrerFiche(T, { id: 'a-neuve', code_patiente: 'avant' }, 'collab');
      await enregistrerFiche(T, { id: 'z-neuve', code_patiente: 'après' }, 'collab');
      await supprimerFiches(T, ['k-010'], 'collab');
      const { json, change } = await miroir.construire(memoire);
      expect(change).toBe(true);
      expect(lectures.mock.calls.length).toBe(completes);
      expect(json).toBe(await construireInstantane(memoire));
      expect(miroir.nombres()[T]).toBe(121);
    } finally {
      lectures.mockRestore();
      miroir.fermer();
    }
  });
});
