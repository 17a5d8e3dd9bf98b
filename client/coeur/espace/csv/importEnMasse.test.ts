import 'fake-indexeddb/auto';
import { beforeEach, describe, expect, test } from 'vitest';
import { module1 } from '../../catalogue';
import { db, lireFiches, verifierJournal } from '../../stockage';
import { baseNeuve, journalOrdonne } from '../../stockage/outilsTest';
import type { ContexteModule } from '../types';
import { importerCsv, TAILLE_LOT } from './actions';

// Import en masse : écrit par lots, une entrée de journal par fiche ; une panne au milieu laisse
// les lots précédents entiers et la chaîne du journal intacte.

beforeEach(baseNeuve);

const ctx = (formation = false) => ({ module: module1, utilisateur: 'sage-femme', formation }) as unknown as ContexteModule;

function csv(n: number): Blob {
  const lignes = ['N° cohorte PTME;Statut'];
  for (let i = 1; i <= n; i++) lignes.push(`PTME-${i};À relancer`);
  return new Blob([lignes.join('\r\n')]);
}

/** Le journal refuse la n-ième création (comptée depuis l'installation du piège). */
function pannerApres(n: number): () => void {
  let vues = 0;
  const piege = () => {
    vues++;
    if (vues === n) throw new Error('disque plein simulé');
  };
  db.journal.hook('creating', piege);
  return () => db.journal.hook('creating').unsubscribe(piege);
}

describe('import CSV par lots', () => {
  test('toutes les lignes, une entrée CREATION par fiche, chaîne intacte, progression annoncée', async () => {
    const annonces: string[] = [];
    const n = TAILLE_LOT * 2 + 17;
    const r = await importerCsv(ctx(), csv(n), true, (m) => annonces.push(m));
    expect(r).toEqual({ importees: n, message: `${n} ligne(s) importée(s) depuis le fichier CSV.` });
    const fiches = await lireFiches(module1.table);
    expect(fiches.map((f) => f.code_patiente).sort()).toEqual(Array.from({ length: n }, (_, i) => `PTME-${i + 1}`).sort());
    expect(fiches.every((f) => f.version_enregistrement === 1 && f.est_formation === false)).toBe(true);
    const journal = await journalOrdonne();
    expect(journal).toHaveLength(n);
    expect(new Set(journal.map((e) => e.cible))).toEqual(new Set(fiches.map((f) => `${module1.table}:${f.id}`)));
    expect(journal.every((e) => e.action === 'CREATION' && e.details === 'version=1')).toBe(true);
    expect(await verifierJournal()).toEqual({ intact: true, total: n });
    expect(annonces.at(-1)).toBe(`Import CSV en cours : ${n} / ${n} ligne(s)…`);
  });

  test('panne au milieu du deuxième lot : le premier lot reste entier, rien du deuxième, journal intact', async () => {
    const retirer = pannerApres(TAILLE_LOT + 10);
    const r = await importerCsv(ctx(), csv(TAILLE_LOT * 3), true, () => undefined);
    retirer();
    expect(r.importees).toBe(TAILLE_LOT);
    expect(r.message).toMatch(new RegExp(`^${TAILLE_LOT} ligne\\(s\\) importée\\(s\\) depuis le fichier CSV\\. Import interrompu à la ligne ${TAILLE_LOT + 1} : .*disque plein simulé`));
    const fiches = await lireFiches(module1.table);
    expect(fiches).toHaveLength(TAILLE_LOT);
    expect(new Set(fiches.map((f) => f.code_patiente))).toEqual(new Set(Array.from({ length: TAILLE_LOT }, (_, i) => `PTME-${i + 1}`)));
    expect(await verifierJournal()).toEqual({ intact: true, total: TAILLE_LOT });
    // Après la panne, une saisie ordinaire s'enchaîne encore correctement.
    await importerCsv(ctx(), csv(1), true, () => undefined);
    expect(await verifierJournal()).toEqual({ intact: true, total: TAILLE_LOT + 1 });
  });

  test('mode formation : fiches marquées, aucune entrée de journal', async () => {
    const r = await importerCsv(ctx(true), csv(3), true, () => undefined);
    expect(r.importees).toBe(3);
    expect((await lireFiches(module1.table)).every((f) => f.est_formation === true)).toBe(true);
    expect(await db.journal.count()).toBe(0);
  });
});
