#!/usr/bin/env node
// Banc du premier accès d'un collaborateur sur une origine non sécurisée (comme un téléphone en http:// sur le Wi-Fi) :
// vrai hôte sans fenêtre qui sert le client construit, Chromium avec un nom d'hôte renvoyé vers 127.0.0.1.
// Mesure, du clic « Enregistrer mes accès… » au tableau de bord : le temps écoulé (quatre dérivations PBKDF2
// de 600 000 itérations + connexion + premier instantané) et la plus longue tâche du fil principal pendant ce temps.
// Comparaison dans la même minute : chaque passage est fait avec les fils de calcul, puis sans (Worker retiré de la page :
// le client calcule alors sur le fil principal, son repli).
// Usage : node bench/client/connexion-collaborateur.mjs [passages=5]   (après ./scripts/construire.sh)
import { spawn } from 'node:child_process';
import { pbkdf2Sync } from 'node:crypto';
import { createRequire } from 'node:module';
import { mkdtemp, rm } from 'node:fs/promises';
import { createServer } from 'node:net';
import { cpus, loadavg, tmpdir, hostname } from 'node:os';
import { createInterface } from 'node:readline';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
// Le serveur n'accepte que les noms du poste : le téléphone l'appelle <nom d'hôte>.local.
const HOTE_EQUIPE = `${hostname().toLowerCase()}.local`;

const ici = dirname(fileURLToPath(import.meta.url));
const client = resolve(ici, '../../client');
const { chromium } = createRequire(join(client, 'package.json'))('playwright-core');
const BINAIRE = process.env.KALOMA_BINAIRE ?? resolve(ici, '../../build/kaloma-ptme');
const CHROMIUM = process.env.KALOMA_CHROMIUM ?? '/usr/lib/chromium/chromium';
const PASSAGES = Number(process.argv[2] ?? 5);
const SEL = '0f1e2d3c4b5a69788796a5b4c3d2e1f0';
const hacher = (s, sel) => pbkdf2Sync(s, Buffer.from(sel, 'hex'), 600000, 32, 'sha256').toString('hex');
const EMPREINTES = { pin: hacher('111111', SEL), mdp: hacher('remis-0001', SEL) };

const portLibre = () =>
  new Promise((ok) => {
    const s = createServer();
    s.listen(0, '127.0.0.1', () => {
      const { port } = s.address();
      s.close(() => ok(port));
    });
  });

async function lancerHote() {
  const dossier = await mkdtemp(join(tmpdir(), 'kaloma-banc-hote-'));
  const p = spawn(BINAIRE, ['--headless'], { env: { ...process.env, LOCALAPPDATA: dossier, HOME: dossier }, stdio: ['pipe', 'pipe', 'ignore'] });
  const attentes = [];
  createInterface({ input: p.stdout }).on('line', (l) => attentes.shift()?.(JSON.parse(l)));
  const commande = (c, a = {}) =>
    new Promise((ok) => {
      attentes.push(ok);
      p.stdin.write(`${JSON.stringify({ commande: c, arguments: a })}\n`);
    });
  const instantane = {
    app_nom: 'KALOMA PTME',
    structure: { nomOrganisme: 'Banc' },
    comptes: [
      { id: 'c', identifiant: 'awa', nom_complet: 'Awa', role: 'operateur', actif: true, premier_acces: true, sel_hex: SEL, pin_hash_hex: EMPREINTES.pin, mot_de_passe_hash_hex: EMPREINTES.mdp },
    ],
    invitations: [{ code: '482913', collaborateur_id: 'c', identifiant: 'awa', expire_le_ms: Date.now() + 900000, statut: 'active' }],
    // Toutes les tables de module, comme le bureau les pousse (le maître refuse une table non partagée).
    tables: Object.fromEntries(['dossiers_meres_ptme', 'suivi_arv_grossesse', 'accouchement_prophylaxie', 'depistage_pcr_nourrisson', 'observance_visites_communaute'].map((t) => [t, []])),
  };
  const r = await commande('demarrer_serveur_wifi', { port: await portLibre(), snapshotJson: JSON.stringify(instantane) });
  const { port } = JSON.parse(r.resultat);
  return {
    port,
    fin: async () => {
      p.stdin.end();
      await new Promise((ok) => p.once('exit', ok));
      await rm(dossier, { recursive: true, force: true });
    },
  };
}

async function passage(sansFils) {
  const hote = await lancerHote();
  const profil = await mkdtemp(join(tmpdir(), 'kaloma-banc-tel-'));
  const contexte = await chromium.launchPersistentContext(profil, {
    executablePath: CHROMIUM,
    headless: true,
    args: ['--no-sandbox', '--disable-gpu', '--no-first-run', '--disable-dev-shm-usage', `--host-resolver-rules=MAP ${HOTE_EQUIPE} 127.0.0.1`],
    viewport: { width: 390, height: 844 },
  });
  try {
    const page = contexte.pages()[0] ?? (await contexte.newPage());
    // Tâches longues du fil principal (> 50 ms), relevées par le navigateur lui-même.
    if (sansFils) await page.addInitScript(() => delete window.Worker);
    await page.addInitScript(() => {
      window.__taches = [];
      new PerformanceObserver((l) => {
        for (const e of l.getEntries()) window.__taches.push({ debut: e.startTime, duree: e.duration });
      }).observe({ type: 'longtask', buffered: true });
    });
    await page.goto(`http://${HOTE_EQUIPE}:${hote.port}/rejoindre-equipe?invite=482913`);
    const securise = await page.evaluate(() => window.isSecureContext);
    await page.getByRole('button', { name: "Valider le code d'invitation" }).click();
    await page.locator('#wifi-new-pin').waitFor();
    await page.locator('#wifi-mdp').fill('remis-0001');
    await page.locator('#wifi-pin').fill('111111');
    await page.locator('#wifi-new-mdp').fill('perso-2468');
    await page.locator('#wifi-new-mdp-c').fill('perso-2468');
    await page.locator('#wifi-new-pin').fill('246810');
    await page.locator('#wifi-new-pin-c').fill('246810');
    const depart = await page.evaluate(() => performance.now());
    await page.getByRole('button', { name: "Enregistrer mes accès et ouvrir l'application" }).click();
    await page.getByRole('heading', { name: /^Tableau de bord/ }).waitFor({ timeout: 120000 });
    const fin = await page.evaluate(() => performance.now());
    const plusLongue = await page.evaluate(([a, b]) => Math.max(0, ...window.__taches.filter((t) => t.debut + t.duree >= a && t.debut <= b).map((t) => t.duree)), [depart, fin]);
    const coeurs = await page.evaluate(() => navigator.hardwareConcurrency);
    return { securise, duree: fin - depart, plusLongue, coeurs };
  } finally {
    await contexte.close();
    await rm(profil, { recursive: true, force: true });
    await hote.fin();
  }
}

const mediane = (v) => [...v].sort((a, b) => a - b)[Math.floor(v.length / 2)];
console.log(`charge avant : ${loadavg().map((x) => x.toFixed(2)).join(' ')} (${cpus().length} cœurs)`);
const resultats = { fils: [], sansFils: [] };
for (let i = 0; i < PASSAGES; i++) {
  for (const sansFils of [false, true]) {
    const r = await passage(sansFils);
    resultats[sansFils ? 'sansFils' : 'fils'].push(r);
    console.log(`passage ${i + 1} ${sansFils ? 'sans fils' : 'avec fils'} : ${r.duree.toFixed(0)} ms, plus longue tâche ${r.plusLongue.toFixed(0)} ms (contexte sécurisé : ${r.securise}, cœurs vus : ${r.coeurs})`);
  }
}
for (const [nom, v] of Object.entries(resultats)) {
  console.log(`${nom} : médiane ${mediane(v.map((r) => r.duree)).toFixed(0)} ms ; plus longue tâche : médiane ${mediane(v.map((r) => r.plusLongue)).toFixed(0)} ms, max ${Math.max(...v.map((r) => r.plusLongue)).toFixed(0)} ms`);
}
console.log(`charge après : ${loadavg().map((x) => x.toFixed(2)).join(' ')}`);
