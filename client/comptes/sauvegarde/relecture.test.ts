import 'fake-indexeddb/auto';
import { beforeEach, expect, test, vi } from 'vitest';
import { baseNeuve } from '../../coeur/stockage/outilsTest';
import { structureParDefaut } from '../../coeur/structure';
import { exporterSauvegarde, MESSAGE_RELECTURE_ECHOUEE } from './sauvegarde';

// Un octet du fichier produit est abîmé entre le chiffrement et l'enregistrement : il ne se déchiffre plus.
const panne = vi.hoisted(() => ({ active: false }));
vi.mock('./enveloppe', async (importer) => {
  const reel = await importer<typeof import('./enveloppe')>();
  return {
    ...reel,
    base64Enveloppe: async (...a: Parameters<typeof reel.base64Enveloppe>) => {
      const base64 = await reel.base64Enveloppe(...a);
      if (!panne.active) return base64;
      const texte = Buffer.from(base64, 'base64').toString('latin1');
      const abime = texte.replace(/ {4}(\d+)\n {2}\]\n\}$/, (_, n: string) => `    ${(Number(n) + 1) % 256}\n  ]\n}`);
      if (abime === texte) throw new Error('panne non appliquée');
      return Buffer.from(abime, 'latin1').toString('base64');
    },
  };
});

// Vraies dérivations PBKDF2 à 600 000 itérations : une machine chargée peut y passer plusieurs secondes.
vi.setConfig({ testTimeout: 60_000 });

beforeEach(baseNeuve);

test('fichier produit illisible : échec annoncé, rien n’est enregistré ; sans panne, « créée »', async () => {
  const ecrits: string[] = [];
  const enregistrer = async (nom: string) => {
    ecrits.push(nom);
    return { ok: true, message: 'Fichier enregistré dans : /docs' };
  };
  panne.active = true;
  expect(await exporterSauvegarde({ phrase: 'phrase secrète', structure: structureParDefaut(), enregistrer })).toEqual({
    fini: false,
    erreur: MESSAGE_RELECTURE_ECHOUEE,
  });
  expect(ecrits).toEqual([]);
  panne.active = false;
  const r = await exporterSauvegarde({ phrase: 'phrase secrète', structure: structureParDefaut(), enregistrer });
  expect(r.fini && r.message).toBe('Sauvegarde chiffrée AES-256-GCM créée. Fichier enregistré dans : /docs');
  expect(ecrits.length).toBe(1);
});
