import 'fake-indexeddb/auto';
import { beforeEach, describe, expect, test } from 'vitest';
import { db } from './base';
import { enregistrerFiche } from './fiches';
import { identiques, restaurerTables } from './restauration';
import { lireStructure } from '../structure/lireStructure';
import { baseNeuve, journalOrdonne } from './outilsTest';
import type { FicheModule } from './types';

beforeEach(baseNeuve);

const ligne = (id: string) => ({
  id,
  op_uuid: `op-${id}`,
  version_enregistrement: 7,
  cree_le: '2025-01-01T00:00:00.000Z',
  modifie_le: '2025-02-01T00:00:00.000Z',
  est_exemple: false,
  est_formation: false,
  statut: 'Rétention active',
});

describe('restaurerTables', () => {
  test('tables présentes remplacées telles quelles, liste vide = table vidée, tables absentes intactes', async () => {
    await enregistrerFiche('dossiers_meres_ptme', { id: 'garde' }, 'u');
    await enregistrerFiche('suivi_arv_grossesse', { id: 'efface' }, 'u');
    await enregistrerFiche('observance_visites_communaute', { id: 'remplace' }, 'u');
    await db.comptes.put({ id: 'c1', identifiant: 'amina' });
    const r = await restaurerTables(
      {
        suivi_arv_grossesse: [],
        observance_visites_communaute: [ligne('a'), ligne('b')],
        comptes: [{ id: 'pirate' }],
        table_inconnue: [ligne('z')],
        structure: { nomOrganisme: 'CSI Talangaï', paysCode: 'CD' },
      },
      'proprietaire',
    );
    expect(r).toEqual({ tablesRestaurees: 2, lignesRestaurees: 2, structure: { nomOrganisme: 'CSI Talangaï', paysCode: 'CD' } });
    expect(await db.fiches('suivi_arv_grossesse').count()).toBe(0);
    expect(await db.fiches('observance_visites_communaute').toArray()).toEqual([ligne('a'), ligne('b')]);
    expect(await db.fiches('dossiers_meres_ptme').get('garde')).toBeDefined();
    expect(await db.comptes.toArray()).toEqual([{ id: 'c1', identifiant: 'amina' }]);
    expect((await lireStructure()).nomOrganisme).toBe('CSI Talangaï');
    expect((await journalOrdonne()).at(-1)).toMatchObject({
      action: 'RESTAURATION_SAUVEGARDE',
      cible: 'base_locale',
      details: 'tables=2;lignes=2',
      utilisateur: 'proprietaire',
    });
  });

  test('sans structure : pas de structure rendue ni écrite', async () => {
    const r = await restaurerTables({ accouchement_prophylaxie: [ligne('a')], structure: 'non' }, 'u');
    expect(r).toEqual({ tablesRestaurees: 1, lignesRestaurees: 1 });
    expect(await db.parametres.count()).toBe(0);
  });

  test.each([
    [null, 'Sauvegarde illisible : contenu attendu sous forme d’objet.'],
    [{ dossiers_meres_ptme: [], accouchement_prophylaxie: [ligne('a'), { statut: 'sans id' }] }, "Sauvegarde illisible : une ligne de accouchement_prophylaxie n'a pas d'identifiant."],
  ])('sauvegarde refusée (%#) : rien ne change', async (sauvegarde, message) => {
    await enregistrerFiche('dossiers_meres_ptme', { id: 'garde' }, 'u');
    await expect(restaurerTables(sauvegarde, 'u')).rejects.toThrow(message);
    expect(await db.fiches('dossiers_meres_ptme').count()).toBe(1);
    expect(await db.journal.count()).toBe(1);
  });

  test('panne du stockage après le vidage d’une table : tout revient à l’état d’avant, l’erreur remonte', async () => {
    await enregistrerFiche('suivi_arv_grossesse', { id: 'arv-garde', statut: 'Suivie' }, 'u');
    await enregistrerFiche('observance_visites_communaute', { id: 'obs-garde', statut: 'Suivie' }, 'u');
    await restaurerTables({ structure: { nomOrganisme: 'CSI Bacongo' } }, 'u');
    const avant = {
      arv: await db.fiches('suivi_arv_grossesse').toArray(),
      obs: await db.fiches('observance_visites_communaute').toArray(),
      journal: await journalOrdonne(),
    };
    // La première table est vidée puis réécrite ; la seconde est vidée, puis son écriture échoue.
    const panne = (_cle: unknown, fiche: FicheModule) => {
      if (fiche.id === 'b') throw new Error('QuotaExceededError simulée');
    };
    db.fiches('observance_visites_communaute').hook('creating', panne);
    try {
      await expect(
        restaurerTables(
          {
            suivi_arv_grossesse: [ligne('a')],
            observance_visites_communaute: [ligne('b')],
            structure: { nomOrganisme: 'CSI Talangaï' },
          },
          'proprietaire',
        ),
      ).rejects.toThrow('QuotaExceededError simulée');
    } finally {
      db.fiches('observance_visites_communaute').hook('creating').unsubscribe(panne);
    }
    expect(await db.fiches('suivi_arv_grossesse').toArray()).toEqual(avant.arv);
    expect(await db.fiches('observance_visites_communaute').toArray()).toEqual(avant.obs);
    expect(await journalOrdonne()).toEqual(avant.journal);
    expect((await lireStructure()).nomOrganisme).toBe('CSI Bacongo');
  });

  test('base déjà remplie : la table devient exactement la sauvegarde, seules les lignes absentes ou différentes sont écrites', async () => {
    const table = 'depistage_pcr_nourrisson';
    const modifiee = { ...ligne('modifiee'), statut: 'Perdue de vue' };
    const dateObjet = { ...ligne('date'), modifie_le: new Date('2025-02-01T00:00:00.000Z') };
    const { statut, ...reste } = ligne('ordre');
    const ordre = { statut, ...reste };
    await db.fiches(table).bulkPut([ligne('garde'), ligne('double'), modifiee, ligne('en-trop'), dateObjet as unknown as FicheModule, ordre]);
    const ecrites: string[] = [];
    const creation = (_cle: unknown, f: FicheModule) => void ecrites.push(f.id);
    const maj = (_m: unknown, cle: unknown) => void ecrites.push(String(cle));
    db.fiches(table).hook('creating', creation);
    db.fiches(table).hook('updating', maj);
    try {
      const r = await restaurerTables(
        { [table]: [ligne('garde'), { ...ligne('double'), statut: 'premier' }, ligne('modifiee'), ligne('date'), ligne('ordre'), ligne('nouvelle'), ligne('double')] },
        'u',
      );
      expect(r.lignesRestaurees).toBe(7);
    } finally {
      db.fiches(table).hook('creating').unsubscribe(creation);
      db.fiches(table).hook('updating').unsubscribe(maj);
    }
    const tri = (l: FicheModule[]) => [...l].sort((a, b) => a.id.localeCompare(b.id));
    expect(tri(await db.fiches(table).toArray())).toEqual(tri(['garde', 'double', 'modifiee', 'date', 'ordre', 'nouvelle'].map(ligne)));
    // « double » : la seconde occurrence, celle qui compte, est déjà en base.
    expect(ecrites.sort()).toEqual(['date', 'modifiee', 'nouvelle', 'ordre']);
  });
});

describe('identiques', () => {
  test.each([
    [{ a: 1, b: [1, { c: null }] }, { a: 1, b: [1, { c: null }] }, true],
    [{ a: 1, b: 2 }, { b: 2, a: 1 }, false],
    [{ a: 1 }, { a: 1, b: undefined }, false],
    [{ a: '2025-01-01T00:00:00.000Z' }, { a: new Date('2025-01-01T00:00:00.000Z') }, false],
    [{ a: [1, 2] }, { a: { 0: 1, 1: 2 } }, false],
    [{ a: 0 }, { a: -0 }, false],
    [{ a: '1' }, { a: 1 }, false],
    [undefined, { a: 1 }, false],
  ])('cas %#', (a, b, attendu) => {
    expect(identiques(a, b)).toBe(attendu);
    expect(identiques(b, a)).toBe(attendu);
  });
});
