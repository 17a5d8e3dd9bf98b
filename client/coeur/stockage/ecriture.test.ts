import 'fake-indexeddb/auto';
import { beforeEach, describe, expect, test, vi } from 'vitest';
import { db } from './base';
import { EtatModifie } from './ecriture';
import { enregistrerFiche, enregistrerFichesEnLot } from './fiches';
import { verifierJournal } from './journal';
import { baseNeuve, journalOrdonne } from './outilsTest';

// Un autre onglet de l'application écrit au journal sans passer par la file de cette page. Il ne peut le faire
// qu'entre la lecture de la tête du journal et l'ouverture de la transaction : on le fait écrire à cet instant
// précis, au moment où la page chaîne sa propre entrée.
const autreOnglet = vi.hoisted(() => ({ ecrituresRestantes: 0 }));

vi.mock('./chaine', async (importOriginal) => {
  const original = await importOriginal<typeof import('./chaine')>();
  const { db: base } = await import('./base');
  return {
    ...original,
    construireEntree: async (...args: Parameters<typeof original.construireEntree>) => {
      if (autreOnglet.ecrituresRestantes > 0) {
        autreOnglet.ecrituresRestantes--;
        const tete = await base.journal.orderBy('horodatage').last();
        await base.journal.add(await original.construireEntree(tete, 'autre-onglet', { action: 'MAJ_PARAMETRES', cible: 'parametres', details: 'x' }));
      }
      return original.construireEntree(...args);
    },
  };
});

const T = 'dossiers_meres_ptme';

beforeEach(async () => {
  await baseNeuve();
  autreOnglet.ecrituresRestantes = 0;
});

const ecritures = [
  ['enregistrerFiche', (id: string) => enregistrerFiche(T, { id, statut: 'Suivie' }, 'awa')],
  ['enregistrerFichesEnLot', (id: string) => enregistrerFichesEnLot(T, [{ id, statut: 'Suivie' }], 'awa')],
] as const;

describe.each(ecritures)('%s quand la tête du journal bouge', (_nom, ecrire) => {
  test('deux fois : troisième essai écrit, chaîné après les entrées de l’autre onglet', async () => {
    autreOnglet.ecrituresRestantes = 2;
    await ecrire('f1');
    expect(await db.fiches(T).get('f1')).toMatchObject({ statut: 'Suivie', version_enregistrement: 1 });
    const journal = await journalOrdonne();
    expect(journal.map((e) => [e.utilisateur, e.action])).toEqual([
      ['autre-onglet', 'MAJ_PARAMETRES'],
      ['autre-onglet', 'MAJ_PARAMETRES'],
      ['awa', 'CREATION'],
    ]);
    expect(journal[2].hash_precedent).toBe(journal[1].hash_courant);
    expect(await verifierJournal()).toEqual({ intact: true, total: 3 });
  });

  test('à chaque essai : échec après le troisième, rien d’écrit par la page, la file sert l’écriture suivante', async () => {
    autreOnglet.ecrituresRestantes = 10;
    await expect(ecrire('f1')).rejects.toBeInstanceOf(EtatModifie);
    // Trois essais, donc trois écritures de l'autre onglet, et aucune de la page.
    expect(autreOnglet.ecrituresRestantes).toBe(7);
    expect(await db.fiches(T).get('f1')).toBeUndefined();
    expect((await journalOrdonne()).map((e) => e.utilisateur)).toEqual(['autre-onglet', 'autre-onglet', 'autre-onglet']);

    autreOnglet.ecrituresRestantes = 0;
    await ecrire('f2');
    expect((await journalOrdonne()).map((e) => [e.utilisateur, e.cible])).toEqual([
      ['autre-onglet', 'parametres'],
      ['autre-onglet', 'parametres'],
      ['autre-onglet', 'parametres'],
      ['awa', `${T}:f2`],
    ]);
    expect(await verifierJournal()).toEqual({ intact: true, total: 4 });
  });
});
