import 'fake-indexeddb/auto';
import { beforeEach, expect, test, vi } from 'vitest';
import { catalogue, tablesModules } from '../../coeur/catalogue/modules';
import { db } from '../../coeur/stockage/base';
import { genererExemples } from '../../coeur/stockage';
import { baseNeuve } from '../../coeur/stockage/outilsTest';
import { structureParDefaut } from '../../coeur/structure';
import { exporterSauvegarde, MESSAGE_RESTAURATION_INVALIDE, restaurerSauvegarde } from './sauvegarde';
import { dechiffrerCompactAvecNode, fichierCompactAvecNode } from './outilsTest';

// Vraies dérivations PBKDF2 à 600 000 itérations : une machine chargée peut y passer plusieurs secondes.
vi.setConfig({ testTimeout: 60_000 });

beforeEach(baseNeuve);

const PHRASE = 'cohorte Poto-Poto 2026';
const STRUCTURE = { ...structureParDefaut(), nomOrganisme: 'CSI Poto-Poto' };

async function exporterCompact() {
  const ecrits: string[] = [];
  const r = await exporterSauvegarde({
    phrase: PHRASE,
    structure: STRUCTURE,
    compact: true,
    maintenant: new Date('2026-12-14T08:00:00.000Z'),
    enregistrer: async (_nom, _type, base64) => {
      ecrits.push(Buffer.from(base64, 'base64').toString('utf8'));
      return { ok: true, message: 'Fichier enregistré dans : /docs' };
    },
  });
  return { r, texte: ecrits[0] };
}

test('fichier compact : enveloppe d’une ligne dans l’ordre, lisible par Node seul (PBKDF2, AES-GCM, gunzip), et restauré', async () => {
  await genererExemples('u');
  const avant = Object.fromEntries(await Promise.all(tablesModules.map(async (t) => [t, await db.fiches(t).toArray()] as const)));
  const { r, texte } = await exporterCompact();
  expect(r.fini && r.message).toBe('Sauvegarde chiffrée AES-256-GCM créée. Fichier enregistré dans : /docs');

  expect(texte).toMatch(
    /^\{"version": 2, "algorithme": "AES-256-GCM", "kdf": "PBKDF2-SHA-256", "iterations": 600000, "compression": "gzip", "sel_b64": "[A-Za-z0-9+/]{22}==", "iv_b64": "[A-Za-z0-9+/]{16}", "donnees_b64": "[A-Za-z0-9+/]+={0,2}"\}$/,
  );
  const contenu = JSON.parse(dechiffrerCompactAvecNode(texte, PHRASE));
  expect(Object.keys(contenu)).toEqual(['application', 'exporte_le', 'structure', ...catalogue.map((m) => m.table)]);
  expect(contenu.structure).toEqual(STRUCTURE);
  for (const t of tablesModules) expect(contenu[t]).toEqual(avant[t]);

  await baseNeuve();
  const restauree = await restaurerSauvegarde({ texte: new Blob([texte]), phrase: PHRASE, utilisateur: 'u' });
  expect(restauree.fini && restauree.message).toBe('Sauvegarde restaurée : 5 module(s), 15 fiche(s).');
  for (const t of tablesModules) expect(await db.fiches(t).toArray()).toEqual(avant[t]);
});

test('un fichier compact écrit par un autre outil se restaure', async () => {
  const contenu = { application: 'com.kaloma.ptme', exporte_le: '2026-12-01T00:00:00.000Z', dossiers_meres_ptme: [{ id: 'm-1', statut: 'a' }] };
  const r = await restaurerSauvegarde({ texte: fichierCompactAvecNode(contenu, PHRASE), phrase: PHRASE, utilisateur: 'u' });
  expect(r.fini && r.message).toBe('Sauvegarde restaurée : 1 module(s), 1 fiche(s).');
  expect(await db.fiches('dossiers_meres_ptme').toArray()).toEqual([{ id: 'm-1', statut: 'a' }]);
});

// Toute faute d'un fichier compact donne le message unique et ne change rien.
test.each<[string, () => string, string?]>([
  ['mauvaise phrase', () => fichierCompactAvecNode({}, PHRASE), 'autre phrase'],
  ['compression inconnue', () => fichierCompactAvecNode({}, PHRASE, 1000, { compression: 'zstd' })],
  ['Base64 URL (« - », « _ »)', () => fichierCompactAvecNode({}, PHRASE, 1000, { iv_b64: 'AAAAAAAA-_AAAAAA' })],
  ['nonce de 8 octets', () => fichierCompactAvecNode({}, PHRASE, 1000, { iv_b64: 'AAAAAAAAAAA=' })],
  ['données altérées', () => {
    const e = JSON.parse(fichierCompactAvecNode({}, PHRASE));
    e.donnees_b64 = (e.donnees_b64[0] === 'A' ? 'B' : 'A') + e.donnees_b64.slice(1);
    return JSON.stringify(e);
  }],
])('%s : refusé sans rien changer', async (_nom, fabriquer, phrase = PHRASE) => {
  await db.fiches('dossiers_meres_ptme').put({ id: 'garde' } as never);
  const r = await restaurerSauvegarde({ texte: fabriquer(), phrase, utilisateur: 'u' });
  expect(r).toEqual({ fini: false, erreur: MESSAGE_RESTAURATION_INVALIDE });
  expect((await db.fiches('dossiers_meres_ptme').toArray()).map((f) => f.id)).toEqual(['garde']);
  expect(await db.journal.count()).toBe(0);
});
