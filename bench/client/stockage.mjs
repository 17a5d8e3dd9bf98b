#!/usr/bin/env node
// Banc de mesure du stockage local dans le vrai Chromium (profil persistant : IndexedDB sur disque).
// Mesures : 1 000 enregistrements un par un (enregistrerFiche), lecture d'une table de 10 000 fiches,
// verifierJournal sur 10 000 entrées. Usage : node bench/client/stockage.mjs   (médianes en ms)
import { createRequire } from 'node:module';
import { mkdtemp, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';
import { servirDist } from './outils.mjs';

const ici = dirname(fileURLToPath(import.meta.url));
const client = resolve(ici, '../../client');
const depuisClient = createRequire(join(client, 'package.json'));
const { build } = await import(pathToFileURL(depuisClient.resolve('vite')).href);
const { chromium } = depuisClient('playwright-core');

const CHROMIUM = process.env.KALOMA_CHROMIUM ?? '/usr/lib/chromium/chromium';

const sortie = await mkdtemp(join(tmpdir(), 'kaloma-bench-banc-'));
const profil = await mkdtemp(join(tmpdir(), 'kaloma-bench-profil-'));
await build({ configFile: join(client, 'e2e/donnees/banc/vite.config.ts'), build: { outDir: sortie, emptyOutDir: true }, logLevel: 'error' });

const serveur = await servirDist(sortie);
const url = `http://127.0.0.1:${serveur.address().port}/`;

const contexte = await chromium.launchPersistentContext(profil, {
  executablePath: CHROMIUM,
  headless: true,
  args: ['--no-sandbox', '--disable-gpu', '--no-first-run', '--disable-background-networking', '--disable-component-update', '--disable-sync', '--disable-dev-shm-usage'],
});
try {
  const page = contexte.pages()[0] ?? (await contexte.newPage());
  await page.goto(url);
  await page.waitForSelector('body[data-pret="1"]');
  const resultats = await page.evaluate(async () => {
    const { stockage, construireEntree, texteEntree, sha256Logiciel } = window.kalomaBanc;
    const { db } = stockage;
    const mediane = (t) => {
      const s = [...t].sort((a, b) => a - b);
      const m = s.length >> 1;
      return s.length % 2 ? s[m] : (s[m - 1] + s[m]) / 2;
    };
    const centile = (t, p) => [...t].sort((a, b) => a - b)[Math.min(t.length - 1, Math.floor(t.length * p))];
    const arrondi = (x) => Math.round(x * 100) / 100;
    // Une fiche réaliste (~600 octets), valeurs de l'exemple 1 du module 1.
    const fiche = (i) => ({
      code_patiente: `DOS-2026-${String(i).padStart(4, '0')}`,
      date_inclusion: '10/06/2026',
      terme_prevu: '18/12/2026',
      identifiant_anonymise: `Patiente ${i} (28 ans)`,
      centre_suivi: 'CSI Maternité Makelekele',
      stade_clinique: 'Stade 1 — Asymptomatique',
      quantite: 4,
      prix_unitaire: 1500,
      montant_total: 6000,
      montant_verse: 0,
      reste_a_payer: 6000,
      statut: 'Sous ARV stabilisée',
      observations: 'Prise en charge 100 % gratuite · Charge virale indétectable contrôlée au 6e mois. '.repeat(3),
    });

    // 1) 1 000 enregistrements un par un.
    const enregistrements = [];
    for (let i = 0; i < 1000; i++) {
      const t0 = performance.now();
      await stockage.enregistrerFiche('dossiers_meres_ptme', fiche(i), 'bench');
      enregistrements.push(performance.now() - t0);
    }
    // 1 bis) 200 enregistrements avec la liste de marqueurs pleine (2 000).
    await stockage.fusionnerMarqueurs(Array.from({ length: 2000 }, (_, i) => ({ table: 'suivi_arv_grossesse', id: `m${i}`, deleted_at: new Date().toISOString(), deleted_by: 'bench' })));
    const avecMarqueurs = [];
    for (let i = 0; i < 200; i++) {
      const t0 = performance.now();
      await stockage.enregistrerFiche('dossiers_meres_ptme', fiche(5000 + i), 'bench');
      avecMarqueurs.push(performance.now() - t0);
    }

    // 2) Lecture d'une table de 10 000 fiches (remplie d'un bloc, hors mesure).
    const maintenant = new Date().toISOString();
    const lignes = Array.from({ length: 10000 }, (_, i) => ({
      ...fiche(i),
      id: crypto.randomUUID(),
      op_uuid: crypto.randomUUID(),
      version_enregistrement: 1,
      cree_le: maintenant,
      modifie_le: maintenant,
      est_exemple: false,
      est_formation: false,
    }));
    const t0 = performance.now();
    await db.fiches('observance_visites_communaute').bulkPut(lignes);
    const remplissage = performance.now() - t0;
    const lectures = [];
    for (let i = 0; i < 7; i++) {
      const t = performance.now();
      const toutes = await stockage.lireFiches('observance_visites_communaute');
      lectures.push(performance.now() - t);
      if (toutes.length !== 10000) throw new Error(`lu ${toutes.length}`);
    }

    // 3) Journal de 10 000 entrées : on prolonge la chaîne existante puis on vérifie.
    let derniere = await db.journal.orderBy('horodatage').last();
    const manquantes = 10000 - (await db.journal.count());
    const nouvelles = [];
    for (let i = 0; i < manquantes; i++) {
      derniere = await construireEntree(derniere, 'bench', { action: 'MAJ_PARAMETRES', cible: 'structure', details: `n=${i}` });
      nouvelles.push(derniere);
    }
    await db.journal.bulkAdd(nouvelles);
    const verifications = [];
    let dernierResultat;
    for (let i = 0; i < 5; i++) {
      const t = performance.now();
      dernierResultat = await stockage.verifierJournal();
      verifications.push(performance.now() - t);
    }
    // Détail : lecture ordonnée seule, empreintes WebCrypto seules, empreintes logicielles seules.
    let t = performance.now();
    const entrees = await db.journal.orderBy('horodatage').toArray();
    const lectureJournal = performance.now() - t;
    t = performance.now();
    const parCle = (await db.journal.toArray()).sort((a, b) => (a.horodatage < b.horodatage ? -1 : a.horodatage > b.horodatage ? 1 : a.id < b.id ? -1 : a.id > b.id ? 1 : 0));
    const lectureTableTriee = performance.now() - t;
    if (parCle.map((e) => e.id).join() !== entrees.map((e) => e.id).join()) throw new Error('ordre différent');
    const textes = entrees.map(texteEntree);
    t = performance.now();
    const encodeur = new TextEncoder();
    await Promise.all(textes.map((x) => crypto.subtle.digest('SHA-256', encodeur.encode(x))));
    const empreintesWebCrypto = performance.now() - t;
    t = performance.now();
    for (const x of textes) sha256Logiciel(encodeur.encode(x));
    const empreintesLogicielles = performance.now() - t;
    if (!dernierResultat.intact || dernierResultat.total !== 10000) throw new Error(JSON.stringify(dernierResultat));

    return {
      enregistrerFiche_1000_mediane_ms: arrondi(mediane(enregistrements)),
      enregistrerFiche_1000_p90_ms: arrondi(centile(enregistrements, 0.9)),
      enregistrerFiche_1000_total_ms: arrondi(enregistrements.reduce((a, b) => a + b, 0)),
      enregistrerFiche_2000_marqueurs_mediane_ms: arrondi(mediane(avecMarqueurs)),
      lecture_table_10000_mediane_ms: arrondi(mediane(lectures)),
      remplissage_bulkPut_10000_ms: arrondi(remplissage),
      verifierJournal_10000_mediane_ms: arrondi(mediane(verifications)),
      verifierJournal_10000_essais_ms: verifications.map(arrondi),
      detail_lecture_journal_10000_ms: arrondi(lectureJournal),
      detail_lecture_table_puis_tri_10000_ms: arrondi(lectureTableTriee),
      detail_empreintes_webcrypto_10000_ms: arrondi(empreintesWebCrypto),
      detail_empreintes_logicielles_10000_ms: arrondi(empreintesLogicielles),
    };
  });
  console.log(JSON.stringify(resultats, null, 2));
  const ok = resultats.verifierJournal_10000_mediane_ms < 2000 && resultats.enregistrerFiche_1000_mediane_ms < 10;
  console.log(ok ? 'Objectifs tenus : vérification < 2 s, enregistrement < 10 ms (médianes).' : 'Objectif manqué.');
} finally {
  await contexte.close();
  await new Promise((ok) => serveur.close(ok));
  await rm(sortie, { recursive: true, force: true });
  await rm(profil, { recursive: true, force: true });
}
