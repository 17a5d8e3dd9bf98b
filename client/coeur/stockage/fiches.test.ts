import 'fake-indexeddb/auto';
import { beforeEach, describe, expect, test } from 'vitest';
import { db } from './base';
import { enregistrerFiche, supprimerFiches, lireFiches } from './fiches';
import { lireMarqueurs } from './operationsMarqueurs';
import { verifierJournal } from './journal';
import { baseNeuve, journalOrdonne, pannerLeJournal } from './outilsTest';

const T = 'dossiers_meres_ptme';
const ISO = /^\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2}\.\d{3}Z$/;
const UUID = /^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/;

beforeEach(baseNeuve);

describe('enregistrerFiche', () => {
  test('création : champs techniques, entrée CREATION', async () => {
    const f = await enregistrerFiche(T, { code_patiente: 'DOS-1', quantite: 2 }, 'amina');
    expect(f.id).toMatch(UUID);
    expect(f.op_uuid).toMatch(UUID);
    expect(f).toMatchObject({ code_patiente: 'DOS-1', quantite: 2, version_enregistrement: 1, est_exemple: false, est_formation: false });
    expect(f.cree_le).toMatch(ISO);
    expect(f.modifie_le).toBe(f.cree_le);
    expect(await db.fiches(T).get(f.id)).toEqual(f);
    const [entree] = await journalOrdonne();
    expect(entree).toMatchObject({ utilisateur: 'amina', action: 'CREATION', cible: `${T}:${f.id}`, details: 'version=1' });
  });

  test('même op_uuid rejoué : une seule version, une seule entrée', async () => {
    const valeurs = { id: 'f1', op_uuid: 'op-1', statut: 'À relancer' };
    const a = await enregistrerFiche(T, valeurs, 'u');
    const b = await enregistrerFiche(T, { ...valeurs, statut: 'Transférée' }, 'u');
    expect(b).toEqual(a);
    expect((await db.fiches(T).get('f1'))?.statut).toBe('À relancer');
    expect(await db.journal.count()).toBe(1);
  });

  test('modification partielle : champs conservés, cree_le gardé, version + 1, MODIFICATION', async () => {
    const a = await enregistrerFiche(T, { id: 'f1', code_patiente: 'DOS-1', centre_suivi: 'CSI', statut: 'Suivi prénatal actif' }, 'u');
    await new Promise((r) => setTimeout(r, 3));
    const b = await enregistrerFiche(T, { id: 'f1', statut: 'Transférée' }, 'v');
    expect(b).toMatchObject({ code_patiente: 'DOS-1', centre_suivi: 'CSI', statut: 'Transférée', version_enregistrement: 2, cree_le: a.cree_le });
    expect(b.modifie_le > a.modifie_le).toBe(true);
    expect(b.op_uuid).not.toBe(a.op_uuid);
    expect((await journalOrdonne()).map((e) => [e.action, e.details, e.utilisateur])).toEqual([
      ['CREATION', 'version=1', 'u'],
      ['MODIFICATION', 'version=2', 'v'],
    ]);
  });

  test('un exemple modifié par le formulaire devient une fiche ordinaire', async () => {
    await enregistrerFiche(T, { id: 'x', est_exemple: true }, 'u');
    expect((await enregistrerFiche(T, { id: 'x', statut: 'Transférée' }, 'u')).est_exemple).toBe(true);
    expect((await enregistrerFiche(T, { id: 'x', est_exemple: false }, 'u')).est_exemple).toBe(false);
  });

  test('fiche de formation : pas d’entrée de journal, marqueurs intacts', async () => {
    await supprimerFiches(T, ['f1'], 'u');
    const avant = await db.journal.count();
    const f = await enregistrerFiche(T, { id: 'f1', statut: 'x' }, 'u', true);
    expect(f.est_formation).toBe(true);
    expect(await db.journal.count()).toBe(avant);
    expect(await lireMarqueurs()).toHaveLength(1);
  });

  test('réenregistrer un id supprimé retire son marqueur (et lui seul)', async () => {
    await supprimerFiches(T, ['f1', 'f2'], 'u');
    await supprimerFiches('suivi_arv_grossesse', ['f1'], 'u');
    await enregistrerFiche(T, { id: 'f1' }, 'u');
    expect((await lireMarqueurs()).map((m) => `${m.table}|${m.id}`)).toEqual([`${T}|f2`, 'suivi_arv_grossesse|f1']);
  });

  test('valeur de marqueurs qui n’est pas une liste : laissée telle quelle', async () => {
    await db.meta.put({ cle: 'tombstones_sync', valeur: { abime: true } });
    await enregistrerFiche(T, { id: 'f1' }, 'u');
    expect((await db.meta.get('tombstones_sync'))?.valeur).toEqual({ abime: true });
    expect(await lireMarqueurs()).toEqual([]);
  });

  test('table inconnue refusée avec un message français', async () => {
    await expect(enregistrerFiche('comptes', { id: 'a' }, 'u')).rejects.toThrow('Table de fiches inconnue : comptes');
  });
});

describe('supprimerFiches', () => {
  test('3 ids dont 1 absent : 3 marqueurs, nb=3, une seule entrée', async () => {
    await enregistrerFiche(T, { id: 'a' }, 'u');
    await enregistrerFiche(T, { id: 'b' }, 'u');
    expect(await supprimerFiches(T, ['a', 'b', 'absent'], 'amina')).toBe(3);
    expect(await lireFiches(T)).toEqual([]);
    const marqueurs = await lireMarqueurs();
    expect(marqueurs.map((m) => m.id)).toEqual(['a', 'b', 'absent']);
    expect(new Set(marqueurs.map((m) => m.deleted_at)).size).toBe(1);
    expect(marqueurs[0]).toMatchObject({ table: T, deleted_by: 'amina' });
    expect(marqueurs[0].deleted_at).toMatch(ISO);
    const dernier = (await journalOrdonne()).at(-1);
    expect(dernier).toMatchObject({ action: 'SUPPRESSION_GROUPEE', cible: T, details: 'nb=3', utilisateur: 'amina' });
  });

  test('liste vide : 0 et rien d’écrit', async () => {
    expect(await supprimerFiches(T, [], 'u')).toBe(0);
    expect(await db.journal.count()).toBe(0);
    expect(await db.meta.count()).toBe(0);
  });

  test('une fiche de formation supprimée laisse marqueur et entrée', async () => {
    await enregistrerFiche(T, { id: 'tr' }, 'u', true);
    await supprimerFiches(T, ['tr'], 'u');
    expect(await lireMarqueurs()).toHaveLength(1);
    expect(await db.journal.count()).toBe(1);
  });
});

describe('atomicité : une panne au milieu de la transaction ne laisse rien', () => {
  async function etat() {
    return {
      fiches: await db.fiches(T).toArray(),
      meta: await db.meta.toArray(),
      journal: await journalOrdonne(),
    };
  }

  test('enregistrerFiche (création et modification avec retrait de marqueur)', async () => {
    await enregistrerFiche(T, { id: 'f1', statut: 'avant' }, 'u');
    await supprimerFiches(T, ['f2'], 'u');
    const avant = await etat();
    const retablir = pannerLeJournal();
    try {
      await expect(enregistrerFiche(T, { id: 'f1', statut: 'après' }, 'u')).rejects.toThrow('panne simulée du journal');
      await expect(enregistrerFiche(T, { id: 'f2', statut: 'revenue' }, 'u')).rejects.toThrow('panne simulée du journal');
    } finally {
      retablir();
    }
    expect(await etat()).toEqual(avant);
    // La file n'est pas bloquée par l'échec et la chaîne reste intacte.
    await enregistrerFiche(T, { id: 'f2' }, 'u');
    expect(await verifierJournal()).toEqual({ intact: true, total: 3 });
  });

  test('supprimerFiches', async () => {
    await enregistrerFiche(T, { id: 'f1' }, 'u');
    await supprimerFiches(T, ['f0'], 'u');
    const avant = await etat();
    const retablir = pannerLeJournal();
    try {
      await expect(supprimerFiches(T, ['f1', 'f3'], 'u')).rejects.toThrow('panne simulée du journal');
    } finally {
      retablir();
    }
    expect(await etat()).toEqual(avant);
  });
});
