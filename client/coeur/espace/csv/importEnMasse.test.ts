import 'fake-indexeddb/auto';
import { beforeEach, describe, expect, test } from 'vitest';
import { module1 } from '../../catalogue';
import { db, lireFiches, verifierJournal } from '../../stockage';
import { baseNeuve, journalOrdonne } from '../../stockage/outilsTest';
import type { ContexteModule } from '../types';
import { importerLignes, preparerImport, TAILLE_LOT } from './actions';
import type { LigneImport } from './import';

// Import en masse : l'aperçu n'écrit rien ; l'import écrit par lots, une entrée de journal par fiche ;
// une panne au milieu laisse les lots précédents entiers et la chaîne du journal intacte.

beforeEach(baseNeuve);

const ctx = (formation = false) => ({ module: module1, utilisateur: 'sage-femme', formation }) as unknown as ContexteModule;

function csv(n: number): Blob {
  const lignes = ["N° cohorte PTME;Date d'inclusion;Terme prévu (DPA);Initiales / Code confidentiel;Centre de santé / Maternité;Stade clinique OMS;CPN réalisées;Dotation kit CPN;Subvention couverte;Statut cohorte"];
  for (let i = 1; i <= n; i++) lignes.push(`PTME-${i};10/06/2026;18/12/2026;P.${i};CSI Talangaï;Stade 1 — Asymptomatique;2;0;0;À relancer`);
  return new Blob([lignes.join('\r\n')]);
}

async function lignesPretes(n: number, formation = false): Promise<LigneImport[]> {
  const r = await preparerImport(ctx(formation), csv(n), true, []);
  if (!r.ok) throw new Error(r.message);
  expect(r.problemes).toEqual([]);
  return r.lignes;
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
  test('l’aperçu lit tout le fichier sans rien écrire ; l’import écrit toutes les lignes, une entrée CREATION par fiche', async () => {
    const n = TAILLE_LOT * 2 + 17;
    const lignes = await lignesPretes(n);
    expect(lignes).toHaveLength(n);
    expect(await db.table(module1.table).count()).toBe(0);
    expect(await db.journal.count()).toBe(0);

    const annonces: string[] = [];
    const r = await importerLignes(ctx(), lignes, (m) => annonces.push(m));
    expect(r).toEqual({ importees: n, message: `${n} ligne(s) importée(s) depuis le fichier CSV.` });
    const fiches = await lireFiches(module1.table);
    expect(fiches.map((f) => f.code_patiente).sort()).toEqual(Array.from({ length: n }, (_, i) => `PTME-${i + 1}`).sort());
    expect(fiches.every((f) => f.version_enregistrement === 1 && f.est_formation === false && f.stade_clinique === 'Stade 1 — Asymptomatique')).toBe(true);
    const journal = await journalOrdonne();
    expect(journal).toHaveLength(n);
    expect(new Set(journal.map((e) => e.cible))).toEqual(new Set(fiches.map((f) => `${module1.table}:${f.id}`)));
    expect(journal.every((e) => e.action === 'CREATION' && e.details === 'version=1')).toBe(true);
    expect(await verifierJournal()).toEqual({ intact: true, total: n });
    expect(annonces.at(-1)).toBe(`Import CSV en cours : ${n} / ${n} ligne(s)…`);
  });

  test('panne au milieu du deuxième lot : le premier lot reste entier, rien du deuxième, journal intact', async () => {
    const lignes = await lignesPretes(TAILLE_LOT * 3);
    const retirer = pannerApres(TAILLE_LOT + 10);
    const r = await importerLignes(ctx(), lignes, () => undefined);
    retirer();
    expect(r.importees).toBe(TAILLE_LOT);
    // La ligne du fichier où l'écriture s'est arrêtée (l'en-tête est la ligne 1).
    expect(r.message).toMatch(new RegExp(`^${TAILLE_LOT} ligne\\(s\\) importée\\(s\\) depuis le fichier CSV\\. Import interrompu à la ligne ${TAILLE_LOT + 2} : .*disque plein simulé`));
    const fiches = await lireFiches(module1.table);
    expect(fiches).toHaveLength(TAILLE_LOT);
    expect(new Set(fiches.map((f) => f.code_patiente))).toEqual(new Set(Array.from({ length: TAILLE_LOT }, (_, i) => `PTME-${i + 1}`)));
    expect(await verifierJournal()).toEqual({ intact: true, total: TAILLE_LOT });
    // Après la panne, une saisie ordinaire s'enchaîne encore correctement.
    await importerLignes(ctx(), (await lignesPretes(1)), () => undefined);
    expect(await verifierJournal()).toEqual({ intact: true, total: TAILLE_LOT + 1 });
  });

  test('mode formation : fiches marquées, aucune entrée de journal', async () => {
    const r = await importerLignes(ctx(true), await lignesPretes(3, true), () => undefined);
    expect(r.importees).toBe(3);
    expect((await lireFiches(module1.table)).every((f) => f.est_formation === true)).toBe(true);
    expect(await db.journal.count()).toBe(0);
  });

  test('rôle sans écriture : refus avant toute lecture', async () => {
    expect(await preparerImport(ctx(), csv(2), false, [])).toEqual({ ok: false, message: 'Rôle Lecteur : import CSV refusé.' });
  });
});
