import 'fake-indexeddb/auto';
import { afterEach, beforeEach, describe, expect, test } from 'vitest';
import { catalogue } from '../../coeur/catalogue';
import { NOM_FONCTION_HOTE } from '../../coeur/hote';
import { db, enregistrerFiche, fusionnerMarqueurs, lireMarqueurs, supprimerFiches, type FicheModule } from '../../coeur/stockage';
import { baseNeuve, journalOrdonne } from '../../coeur/stockage/outilsTest';
import type { ConflitEnAttente } from '../../coeur/socle/conflits';
import { exporterPaquetSync, importerPaquetSync } from './echange';
import { MESSAGE_PAQUET_INVALIDE, type PaquetSync } from './paquet';
import { resoudreConflit } from './resolution';

const T1 = 'dossiers_meres_ptme';
const T3 = 'accouchement_prophylaxie';

const fiche = (id: string, version: number, champs: Record<string, unknown> = {}): FicheModule =>
  ({
    id,
    op_uuid: `op-${id}-${version}`,
    version_enregistrement: version,
    cree_le: '2026-03-01T08:00:00.000Z',
    modifie_le: '2026-03-01T08:00:00.000Z',
    est_exemple: false,
    est_formation: false,
    statut: 'Suivie',
    ...champs,
  }) as FicheModule;

const paquet = (tables: Record<string, unknown>, tombstones: unknown = []) =>
  new Blob([JSON.stringify({ version_format: 1, appareil_emetteur: 'poste-b', genere_le: '2026-03-02T00:00:00.000Z', tables, tombstones })]);

let conflits: ConflitEnAttente[];
let recomptes: number;
const ctx = () => ({ utilisateur: 'directrice', ajouterConflits: (c: readonly ConflitEnAttente[]) => conflits.push(...c), recompter: () => recomptes++ });

/** Tout ce qui est stocké, pour vérifier qu'un import refusé n'a rien changé. */
async function etatBase() {
  const tables: Record<string, FicheModule[]> = {};
  for (const { table } of catalogue) tables[table] = await db.fiches(table).toArray();
  return { tables, marqueurs: await lireMarqueurs(), journal: await db.journal.count() };
}

beforeEach(async () => {
  await baseNeuve();
  conflits = [];
  recomptes = 0;
});
afterEach(() => {
  delete (globalThis as Record<string, unknown>)[NOM_FONCTION_HOTE];
});

describe('import d’un paquet', () => {
  test('ajouts, remplacements, conflits et ignorés écrits tels quels, table par table ; message et comptages', async () => {
    await db.fiches(T1).bulkPut([fiche('remplacee', 1), fiche('conflit', 2), fiche('plus-recente', 5), fiche('formation', 1, { est_formation: true })]);
    const recues = {
      [T1]: [
        fiche('nouvelle', 7, { cree_le: '2020-01-01T00:00:00.000Z' }),
        fiche('remplacee', 2, { statut: 'Transférée' }),
        fiche('conflit', 2, { statut: 'Décédée' }),
        fiche('plus-recente', 4, { statut: 'X' }),
        fiche('formation', 2, { statut: 'venue du paquet' }),
      ],
      [T3]: [fiche('bebe', 1)],
      table_inconnue: [fiche('ailleurs', 1)],
    };
    const message = await importerPaquetSync(paquet(recues), ctx());
    expect(message).toBe('Synchronisation : 2 ajouté(s), 2 mis à jour, 0 supprimé(s), 1 conflit(s) à arbitrer.');
    expect(await db.fiches(T1).get('nouvelle')).toEqual(recues[T1][0]);
    expect(await db.fiches(T1).get('remplacee')).toEqual(recues[T1][1]);
    // Une fiche locale de formation prend part à la fusion par son id.
    expect(await db.fiches(T1).get('formation')).toEqual(recues[T1][4]);
    expect((await db.fiches(T1).get('conflit'))?.statut).toBe('Suivie');
    expect((await db.fiches(T1).get('plus-recente'))?.statut).toBe('Suivie');
    expect(await db.fiches(T3).get('bebe')).toEqual(recues[T3][0]);
    expect(conflits).toEqual([{ table: T1, id: 'conflit', local: fiche('conflit', 2), distant: recues[T1][2], source: 'paquet' }]);
    expect(await db.journal.count()).toBe(0);
    expect(recomptes).toBe(1);
  });

  test('marqueurs d’abord : fiche locale supprimée même plus récente, journal, fusion de la liste ; fiche supprimée ici revient', async () => {
    await enregistrerFiche(T1, { id: 'visee', statut: 'modifiée après la suppression distante' }, 'u');
    await enregistrerFiche(T1, { id: 'supprimee-ici' }, 'u');
    await supprimerFiches(T1, ['supprimee-ici'], 'u');
    await fusionnerMarqueurs([{ table: T3, id: 'ancien', deleted_at: '2026-01-01T00:00:00.000Z', deleted_by: 'a' }]);
    const avant = (await journalOrdonne()).length;
    const marqueurs = [
      { table: T1, id: 'visee', deleted_at: '2020-01-01T00:00:00.000Z', deleted_by: 'poste-b' },
      { table: T1, id: 'absente', deleted_at: '2026-03-01T00:00:00.000Z', deleted_by: 'poste-b' },
      { table: 'autre_table', id: 'x', deleted_at: '2026-03-01T00:00:00.000Z', deleted_by: 'poste-b' },
    ];
    const message = await importerPaquetSync(paquet({ [T1]: [fiche('supprimee-ici', 1)] }, marqueurs), ctx());
    expect(message).toBe('Synchronisation : 1 ajouté(s), 0 mis à jour, 1 supprimé(s), 0 conflit(s) à arbitrer.');
    expect(await db.fiches(T1).get('visee')).toBeUndefined();
    // Les marqueurs locaux ne sont pas consultés par la fusion : la fiche revient, son marqueur reste.
    expect(await db.fiches(T1).get('supprimee-ici')).toEqual(fiche('supprimee-ici', 1));
    expect((await lireMarqueurs()).map((m) => `${m.table}|${m.id}`)).toEqual([
      `${T1}|supprimee-ici`,
      `${T3}|ancien`,
      `${T1}|visee`,
      `${T1}|absente`,
    ]);
    const journal = (await journalOrdonne()).slice(avant);
    expect(journal.map((e) => [e.utilisateur, e.action, e.cible, e.details])).toEqual([['directrice', 'SYNC_TOMBSTONES', 'sync_locale', 'nb=1']]);
  });

  test('drapeaux du poste : fiche reçue marquée exemple ou formation jamais écrite, marqueurs de tables inconnues ignorés', async () => {
    await db.fiches(T1).bulkPut([fiche('reelle', 1)]);
    const marqueurs = Array.from({ length: 50 }, (_, i) => ({ table: `inconnue_${i}`, id: 'x', deleted_at: '2026-03-01T00:00:00.000Z', deleted_by: 'b' }));
    const recues = {
      [T1]: [fiche('reelle', 2, { est_exemple: true }), fiche('exemple', 1, { est_exemple: true }), fiche('formation', 1, { est_formation: true }), fiche('ok', 1)],
    };
    expect(await importerPaquetSync(paquet(recues, marqueurs), ctx())).toBe(
      'Synchronisation : 1 ajouté(s), 0 mis à jour, 0 supprimé(s), 0 conflit(s) à arbitrer.',
    );
    expect((await db.fiches(T1).toArray()).map((f) => [f.id, f.version_enregistrement, f.est_exemple])).toEqual([
      ['ok', 1, false],
      ['reelle', 1, false],
    ]);
    expect(await lireMarqueurs()).toEqual([]);
  });

  test('le même paquet deux fois : rien de nouveau la seconde fois, les conflits non résolus reviennent', async () => {
    await db.fiches(T1).bulkPut([fiche('c', 3), fiche('r', 1)]);
    const fichier = paquet({ [T1]: [fiche('a', 1), fiche('r', 2, { statut: 'R' }), fiche('c', 3, { statut: 'C' })] });
    expect(await importerPaquetSync(fichier, ctx())).toBe('Synchronisation : 1 ajouté(s), 1 mis à jour, 0 supprimé(s), 1 conflit(s) à arbitrer.');
    expect(await importerPaquetSync(fichier, ctx())).toBe('Synchronisation : 0 ajouté(s), 0 mis à jour, 0 supprimé(s), 1 conflit(s) à arbitrer.');
    expect(conflits.map((c) => c.id)).toEqual(['c', 'c']);
  });

  test('« Garder ma version locale » puis le même paquet : l’autre côté est ignoré', async () => {
    await db.fiches(T1).bulkPut([fiche('c', 3, { statut: 'Local' })]);
    const fichier = paquet({ [T1]: [fiche('c', 3, { statut: 'Distant' })] });
    await importerPaquetSync(fichier, ctx());
    expect(await resoudreConflit(conflits[0], 'local', { utilisateur: 'directrice', recompter: () => undefined })).toEqual({
      ok: true,
      message: 'Conflit résolu sur c (version locale conservée).',
    });
    conflits = [];
    expect(await importerPaquetSync(fichier, ctx())).toBe('Synchronisation : 0 ajouté(s), 0 mis à jour, 0 supprimé(s), 0 conflit(s) à arbitrer.');
    expect(await db.fiches(T1).get('c')).toMatchObject({ statut: 'Local', version_enregistrement: 4 });
  });

  test('panne du stockage au milieu : tables déjà écrites gardées, table en panne intacte, suite non lue, conflits et comptages transmis', async () => {
    const T5 = 'observance_visites_communaute';
    await enregistrerFiche(T1, { id: 'visee' }, 'u');
    await db.fiches(T1).bulkPut([fiche('conflit', 2)]);
    await db.fiches(T3).bulkPut([fiche('bebe-local', 1)]);
    const avantT3 = await db.fiches(T3).toArray();
    const recues = {
      [T1]: [fiche('nouvelle', 1), fiche('conflit', 2, { statut: 'Décédée' })],
      [T3]: [fiche('bebe', 1), fiche('bebe-local', 2, { statut: 'Transférée' })],
      [T5]: [fiche('visite', 1)],
    };
    const marqueurs = [{ table: T1, id: 'visee', deleted_at: '2026-03-01T00:00:00.000Z', deleted_by: 'poste-b' }];
    const panne = () => {
      throw new Error('QuotaExceededError simulée');
    };
    db.fiches(T3).hook('creating', panne);
    let message: string;
    try {
      message = await importerPaquetSync(paquet(recues, marqueurs), ctx());
    } finally {
      db.fiches(T3).hook('creating').unsubscribe(panne);
    }
    expect(message).toBe(MESSAGE_PAQUET_INVALIDE);
    // Ce qui était écrit avant la panne le reste : suppression reçue, première table.
    expect(await db.fiches(T1).get('visee')).toBeUndefined();
    expect((await journalOrdonne()).map((e) => [e.action, e.details]).at(-1)).toEqual(['SYNC_TOMBSTONES', 'nb=1']);
    expect(await db.fiches(T1).get('nouvelle')).toEqual(recues[T1][0]);
    expect((await db.fiches(T1).get('conflit'))?.statut).toBe('Suivie');
    // La table en panne est écrite en une fois : ni l'ajout ni le remplacement ; la table suivante n'est pas atteinte.
    expect(await db.fiches(T3).toArray()).toEqual(avantT3);
    expect(await db.fiches(T5).count()).toBe(0);
    expect(conflits).toEqual([{ table: T1, id: 'conflit', local: fiche('conflit', 2), distant: recues[T1][1], source: 'paquet' }]);
    expect(recomptes).toBe(1);
  });

  const valide = fiche('ok', 1);
  test.each<[string, Blob]>([
    ['JSON illisible', new Blob(['{"tables": {'])],
    ['texte qui n’est pas un objet', new Blob(['[1, 2]'])],
    ['tables absent', new Blob([JSON.stringify({ version_format: 1, tombstones: [] })])],
    ['tables est une liste', paquet([] as unknown as Record<string, unknown>)],
    ['fiche qui n’est pas un objet (dernière table)', paquet({ [T1]: [valide], observance_visites_communaute: [valide, 'texte'] })],
    ['fiche sans id', paquet({ [T1]: [valide], [T3]: [{ statut: 'sans id' }] })],
    ['id numérique', paquet({ [T1]: [valide], [T3]: [{ ...valide, id: 12 }] })],
    ['id vide', paquet({ [T1]: [valide], [T3]: [{ ...valide, id: '' }] })],
    ['marqueur qui n’est pas un objet', paquet({ [T1]: [valide] }, [{ table: T1, id: 'garde', deleted_at: '', deleted_by: '' }, 'abîmé'])],
    ['marqueur nul', paquet({ [T1]: [valide] }, [{ table: T1, id: 'garde', deleted_at: '', deleted_by: '' }, null])],
  ])('paquet invalide (%s) : refusé, rien n’est écrit', async (_cas, fichier) => {
    await enregistrerFiche(T1, { id: 'garde', statut: 'intacte' }, 'u');
    const avant = await etatBase();
    expect(await importerPaquetSync(fichier, ctx())).toBe(MESSAGE_PAQUET_INVALIDE);
    expect(await etatBase()).toEqual(avant);
    expect(conflits).toEqual([]);
  });
});

describe('export d’un paquet', () => {
  test('membres dans l’ordre, formation écartée, exemples et marqueurs inclus, nom, indentation et message', async () => {
    const recus: Record<string, unknown>[] = [];
    (globalThis as Record<string, unknown>)[NOM_FONCTION_HOTE] = async (commande: string, args: Record<string, unknown>) => {
      recus.push({ commande, ...args });
      return `/home/u/Documents/KALOMA PTME/${String(args.nomFichier)}`;
    };
    await db.comptes.put({ id: 'id-proprio', identifiant: 'directrice', role: 'proprietaire' });
    const exemple = fiche('ex-module1-1', 1, { est_exemple: true });
    await db.fiches(T1).bulkPut([exemple, fiche('form', 1, { est_formation: true })]);
    await enregistrerFiche(T3, { id: 'a-supprimer' }, 'u');
    await supprimerFiches(T3, ['a-supprimer'], 'u');
    const debut = Date.now();
    const message = await exporterPaquetSync();

    expect(recus).toHaveLength(1);
    const { commande, nomFichier, contenuBase64, ouvrirApres } = recus[0] as Record<string, string | boolean>;
    expect(commande).toBe('enregistrer_fichier_local');
    expect(ouvrirApres).toBe(false);
    const ms = Number(/^sync-ptm-(\d+)\.json$/.exec(String(nomFichier))?.[1]);
    expect(ms).toBeGreaterThanOrEqual(debut);
    const texte = new TextDecoder().decode(Uint8Array.from(atob(String(contenuBase64)), (c) => c.charCodeAt(0)));
    const lu = JSON.parse(texte) as PaquetSync;
    expect(texte).toBe(JSON.stringify(lu, null, 2));
    expect(Object.keys(lu)).toEqual(['version_format', 'appareil_emetteur', 'genere_le', 'tables', 'tombstones']);
    expect(lu.version_format).toBe(1);
    expect(lu.appareil_emetteur).toBe('poste-id-proprio');
    expect(Date.parse(lu.genere_le)).toBe(ms);
    expect(Object.keys(lu.tables)).toEqual(catalogue.map((m) => m.table));
    expect(lu.tables[T1]).toEqual([exemple]);
    expect(lu.tables[T3]).toEqual([]);
    expect(lu.tombstones).toEqual([{ table: T3, id: 'a-supprimer', deleted_at: expect.any(String), deleted_by: 'u' }]);
    expect(message).toBe(`Paquet de synchronisation exporté (incluant 1 suppression(s)). Fichier enregistré dans : /home/u/Documents/KALOMA PTME/${String(nomFichier)}`);
  });

  test('échec de l’enregistrement : son message seul', async () => {
    (globalThis as Record<string, unknown>)[NOM_FONCTION_HOTE] = async () => {
      throw new Error('Écriture fichier impossible : disque plein');
    };
    expect(await exporterPaquetSync()).toBe("Échec d'enregistrement Windows : Écriture fichier impossible : disque plein");
  });

  test('aller-retour : le paquet exporté d’une base s’importe dans une base vide à l’identique', async () => {
    let base64 = '';
    (globalThis as Record<string, unknown>)[NOM_FONCTION_HOTE] = async (_c: string, args: Record<string, unknown>) => {
      base64 = String(args.contenuBase64);
      return 'x';
    };
    await enregistrerFiche(T1, { statut: 'Suivie', observations: 'accents é à ç — ✓' }, 'u');
    await enregistrerFiche(T3, { code_naissance: 'NAI-1' }, 'u');
    const origine = await etatBase();
    await exporterPaquetSync();
    await baseNeuve();
    const octets = Uint8Array.from(atob(base64), (c) => c.charCodeAt(0));
    expect(await importerPaquetSync(new Blob([octets]), ctx())).toBe('Synchronisation : 2 ajouté(s), 0 mis à jour, 0 supprimé(s), 0 conflit(s) à arbitrer.');
    expect((await etatBase()).tables).toEqual(origine.tables);
  });
});
