#!/usr/bin/env node
// Banc de la sauvegarde chiffrée dans le vrai Chromium (profil persistant : IndexedDB sur disque).
// 10 000 fiches (2 000 par module, ~600 octets chacune) : export puis restauration par le vrai code,
// fichier remis par le téléchargement de la page. Mesures : durée hors dérivation de clé, dérivation,
// pic du tas JS observé (après un ramassage forcé au départ de chaque mesure), plus longue tâche bloquante de la page, taille du fichier.
// La restauration est mesurée deux fois : sur la base qui contient déjà les fiches, puis sur une base vide (poste neuf) ;
// « écriture » = de la fin du déchiffrement à la fin de la transaction.
// Usage : node bench/client/sauvegarde.mjs [passages=3] [format=1|2]   (médianes ; passages indépendants ;
// format 2 = fichier compact, JSON compressé en gzip puis chiffré)
import { createRequire } from 'node:module';
import { mkdtemp, rm, stat } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';
import { servirDist } from './outils.mjs';

const ici = dirname(fileURLToPath(import.meta.url));
const client = resolve(ici, '../../client');
const depuisClient = createRequire(join(client, 'package.json'));
const { build } = await import(pathToFileURL(depuisClient.resolve('vite')).href);
const { chromium } = depuisClient('playwright-core');

const PASSAGES = Number(process.argv[2] ?? 3);
const COMPACT = process.argv[3] === '2';
const CHROMIUM = process.env.KALOMA_CHROMIUM ?? '/usr/lib/chromium/chromium';

const sortie = await mkdtemp(join(tmpdir(), 'kaloma-bench-sauvegarde-'));
await build({ configFile: join(client, 'e2e/sauvegarde/banc/vite.config.ts'), build: { outDir: sortie, emptyOutDir: true }, logLevel: 'error' });

const serveur = await servirDist(sortie);
const url = `http://127.0.0.1:${serveur.address().port}/`;

const mediane = (t) => {
  const s = [...t].sort((a, b) => a - b);
  const m = s.length >> 1;
  return s.length % 2 ? s[m] : (s[m - 1] + s[m]) / 2;
};

async function unPassage() {
  const profil = await mkdtemp(join(tmpdir(), 'kaloma-bench-profil-'));
  const contexte = await chromium.launchPersistentContext(profil, {
    executablePath: CHROMIUM,
    headless: true,
    acceptDownloads: true,
    args: [
      '--no-sandbox',
      '--disable-gpu',
      '--no-first-run',
      '--disable-background-networking',
      '--disable-component-update',
      '--disable-sync',
      '--disable-dev-shm-usage',
      '--enable-precise-memory-info',
      // Ramassage forcé avant chaque mesure : le pic mesuré est celui de l'opération, pas des restes d'avant.
      '--js-flags=--expose-gc',
    ],
  });
  try {
    const page = contexte.pages()[0] ?? (await contexte.newPage());
    await page.goto(url);
    await page.waitForSelector('body[data-pret="1"]', { state: 'attached' });

    // Remplissage hors mesure.
    await page.evaluate(async () => {
      const { db } = window.kalomaBanc;
      const tables = ['dossiers_meres_ptme', 'suivi_arv_grossesse', 'accouchement_prophylaxie', 'depistage_pcr_nourrisson', 'observance_visites_communaute'];
      const maintenant = new Date().toISOString();
      for (const [n, table] of tables.entries()) {
        const lignes = Array.from({ length: 2000 }, (_, i) => ({
          code_patiente: `DOS-2026-${n}-${String(i).padStart(4, '0')}`,
          date_inclusion: '10/06/2026',
          terme_prevu: '18/12/2026',
          identifiant_anonymise: `Patiente ${i} (28 ans)`,
          centre_suivi: 'CSI Maternité Makelekele',
          stade_clinique: 'Stade 1 — Asymptomatique',
          quantite: 4,
          prix_unitaire: 1500,
          montant_total: 6000,
          statut: 'Sous ARV stabilisée',
          observations: 'Prise en charge 100 % gratuite · Charge virale indétectable contrôlée au 6e mois. '.repeat(3),
          id: crypto.randomUUID(),
          op_uuid: crypto.randomUUID(),
          version_enregistrement: 1 + (i % 4),
          cree_le: maintenant,
          modifie_le: maintenant,
          est_exemple: false,
          est_formation: i % 50 === 0,
        }));
        await db.fiches(table).bulkPut(lignes);
      }
    });

    // Observateurs dans la page : tas JS échantillonné, plus longue tâche bloquante.
    const installerSondes = () =>
      page.evaluate(() => {
        window.gc();
        const s = { pic: performance.memory.usedJSHeapSize, tacheMax: 0, minuteur: 0 };
        s.minuteur = setInterval(() => (s.pic = Math.max(s.pic, performance.memory.usedJSHeapSize)), 10);
        new PerformanceObserver((l) => {
          for (const e of l.getEntries()) s.tacheMax = Math.max(s.tacheMax, e.duration);
        }).observe({ type: 'longtask' });
        window.sondes = s;
      });

    // Page rechargée : le remplissage ne laisse rien dans le tas mesuré.
    await page.reload();
    await page.waitForSelector('body[data-pret="1"]', { state: 'attached' });
    await installerSondes();
    const telechargement = page.waitForEvent('download', { timeout: 120_000 });
    const exportMesure = await page.evaluate(async (compact) => {
      const { exporterSauvegarde, enregistrerFichier, structureParDefaut } = window.kalomaBanc;
      const s = window.sondes;
      const marques = {};
      const echantillon = () => (s.pic = Math.max(s.pic, performance.memory.usedJSHeapSize));
      const t0 = performance.now();
      const r = await exporterSauvegarde({
        phrase: 'phrase de banc 2026',
        structure: structureParDefaut(),
        compact,
        suivi: (e) => {
          echantillon();
          marques[e] = performance.now();
        },
        enregistrer: async (nom, type, base64, ouvrir) => {
          echantillon();
          const rr = await enregistrerFichier(nom, type, base64, ouvrir);
          echantillon();
          return rr;
        },
      });
      const total = performance.now() - t0;
      echantillon();
      clearInterval(s.minuteur);
      return { r, total, derivation: marques.chiffrement - marques.derivation, pic: s.pic, tacheMax: s.tacheMax };
    }, COMPACT);
    if (!exportMesure.r.fini || !exportMesure.r.message.startsWith('Sauvegarde chiffrée AES-256-GCM créée.')) throw new Error(JSON.stringify(exportMesure.r));
    const fichier = await telechargement;
    const cheminFichier = join(profil, 'sauvegarde.kaloma.json');
    await fichier.saveAs(cheminFichier);
    const taille = (await stat(cheminFichier)).size;

    // Le fichier choisi comme dans l'écran (sélecteur de fichier, puis File.text() dans la mesure), page neuve.
    const mesurerRestauration = async () => {
      await page.reload();
      await page.waitForSelector('body[data-pret="1"]', { state: 'attached' });
      await page.evaluate(() => {
        const choix = document.createElement('input');
        choix.type = 'file';
        choix.id = 'choix';
        document.body.appendChild(choix);
      });
      await page.setInputFiles('#choix', cheminFichier);
      await installerSondes();
      const m = await page.evaluate(async () => {
        const { restaurerSauvegarde } = window.kalomaBanc;
        const s = window.sondes;
        const marques = {};
        const echantillon = () => (s.pic = Math.max(s.pic, performance.memory.usedJSHeapSize));
        const t0 = performance.now();
        const tas = [`depart:${Math.round(performance.memory.usedJSHeapSize / 1048576)}`];
        const r = await restaurerSauvegarde({
          texte: document.getElementById('choix').files[0],
          phrase: 'phrase de banc 2026',
          utilisateur: 'banc',
          suivi: (e) => {
            echantillon();
            tas.push(`${e}:${Math.round(performance.memory.usedJSHeapSize / 1048576)}`);
            if (!marques[e]) marques[e] = performance.now();
            else marques[`${e}2`] = performance.now();
          },
        });
        const fin = performance.now();
        const total = fin - t0;
        echantillon();
        clearInterval(s.minuteur);
        tas.push(`fin:${Math.round(performance.memory.usedJSHeapSize / 1048576)}`);
        return { r, total, derivation: marques.dechiffrement2 - marques.derivation, ecriture: fin - marques.restauration, pic: s.pic, tacheMax: s.tacheMax, tas: tas.join(' ') };
      });
      if (!m.r.fini || m.r.lignes !== 10000) throw new Error(JSON.stringify(m.r));
      return m;
    };
    // Sur la base qui contient déjà ces fiches (même poste), puis sur une base vide (poste neuf).
    const restaurationMesure = await mesurerRestauration();
    await page.evaluate(async () => {
      const { db } = window.kalomaBanc;
      await db.transaction('rw', db.tables, () => Promise.all(db.tables.map((t) => t.clear())));
    });
    const restaurationVideMesure = await mesurerRestauration();
    if ((await page.evaluate(() => window.kalomaBanc.db.fiches('dossiers_meres_ptme').count())) !== 2000) throw new Error('base vide mal restaurée');
    return { exportMesure, restaurationMesure, restaurationVideMesure, taille };
  } finally {
    await contexte.close();
    await rm(profil, { recursive: true, force: true });
  }
}

try {
  const passages = [];
  for (let i = 0; i < PASSAGES; i++) passages.push(await unPassage());
  const Mo = (o) => Math.round((o / 1048576) * 10) / 10;
  const ms = (x) => Math.round(x);
  const resume = {
    passages: PASSAGES,
    format: COMPACT ? 2 : 1,
    fiches: 10000,
    taille_fichier_Mo: Mo(passages[0].taille),
    export_hors_derivation_ms: ms(mediane(passages.map((p) => p.exportMesure.total - p.exportMesure.derivation))),
    export_derivation_ms: ms(mediane(passages.map((p) => p.exportMesure.derivation))),
    export_total_ms: ms(mediane(passages.map((p) => p.exportMesure.total))),
    export_pic_tas_Mo: Mo(Math.max(...passages.map((p) => p.exportMesure.pic))),
    export_plus_longue_tache_ms: ms(Math.max(...passages.map((p) => p.exportMesure.tacheMax))),
    restauration_hors_derivation_ms: ms(mediane(passages.map((p) => p.restaurationMesure.total - p.restaurationMesure.derivation))),
    restauration_derivation_ms: ms(mediane(passages.map((p) => p.restaurationMesure.derivation))),
    restauration_total_ms: ms(mediane(passages.map((p) => p.restaurationMesure.total))),
    restauration_pic_tas_Mo: Mo(Math.max(...passages.map((p) => p.restaurationMesure.pic))),
    restauration_plus_longue_tache_ms: ms(Math.max(...passages.map((p) => p.restaurationMesure.tacheMax))),
    restauration_ecriture_ms: ms(mediane(passages.map((p) => p.restaurationMesure.ecriture))),
    restauration_base_vide_total_ms: ms(mediane(passages.map((p) => p.restaurationVideMesure.total))),
    restauration_base_vide_ecriture_ms: ms(mediane(passages.map((p) => p.restaurationVideMesure.ecriture))),
    restauration_base_vide_pic_tas_Mo: Mo(Math.max(...passages.map((p) => p.restaurationVideMesure.pic))),
    detail: passages.map((p) => ({
      export_ms: ms(p.exportMesure.total),
      export_derivation_ms: ms(p.exportMesure.derivation),
      restauration_ms: ms(p.restaurationMesure.total),
      restauration_derivation_ms: ms(p.restaurationMesure.derivation),
      restauration_ecriture_ms: ms(p.restaurationMesure.ecriture),
      restauration_base_vide_ms: ms(p.restaurationVideMesure.total),
      restauration_tas_par_etape_Mo: p.restaurationMesure.tas,
    })),
  };
  console.log(JSON.stringify(resume, null, 2));
  const ok = COMPACT
    ? resume.taille_fichier_Mo < 8 &&
      resume.export_total_ms < 3000 &&
      resume.restauration_total_ms < 3000 &&
      resume.restauration_base_vide_total_ms < 3000 &&
      resume.export_pic_tas_Mo < 150 &&
      resume.restauration_pic_tas_Mo < 150 &&
      resume.restauration_base_vide_pic_tas_Mo < 150
    : resume.export_hors_derivation_ms < 5000 &&
      resume.restauration_hors_derivation_ms < 5000 &&
      resume.export_pic_tas_Mo < 400 &&
      resume.restauration_pic_tas_Mo < 400;
  const objectifs = COMPACT
    ? 'fichier < 8 Mo, export et restauration (base remplie ou vide) < 3 s dérivation comprise, tas < 150 Mo'
    : 'export et restauration < 5 s hors dérivation, tas < 400 Mo';
  console.log(ok ? `Objectifs tenus : ${objectifs}.` : `Objectif manqué (${objectifs}).`);
} finally {
  await new Promise((ok) => serveur.close(ok));
  await rm(sortie, { recursive: true, force: true });
}
