// Banc (hors ./test.sh) : du lancement du programme au premier écran (« Créer le compte et démarrer »),
// fenêtre WebKitGTK contre fenêtre navigateur (Chromium de Debian), passages alternés, médianes.
// Usage : dbus-run-session -- xvfb-run -a -s "-screen 0 1400x1000x24" node bench/fenetre/demarrage.mjs [passages]
// Profils gardés d'un passage à l'autre (premier passage de chaque mode écarté) : c'est le lancement de tous les jours.
import { spawn } from 'node:child_process';
import { chmodSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { demarrerPilote, ouvrirSession, portLibre } from '../../tests/hote_fenetre/webdriver.mjs';

const ici = dirname(fileURLToPath(import.meta.url));
const { chromium } = createRequire(resolve(ici, '../../client/package.json'))('playwright-core');
const BINAIRE = process.env.KALOMA_BINAIRE ?? resolve(ici, '../../build/kaloma-ptme');
const PASSAGES = Number(process.argv[2] ?? 5);
const TEXTE = 'Créer le compte et démarrer';
const attendre = (ms) => new Promise((r) => setTimeout(r, ms));

const racine = mkdtempSync(join(tmpdir(), 'kaloma-banc-fenetre-'));
const maison = join(racine, 'maison');
const bin = join(racine, 'bin');
for (const d of [maison, bin]) mkdirSync(d, { recursive: true });
const lanceur = join(bin, 'navigateur-banc');
writeFileSync(lanceur, `#!/bin/sh\nexec /usr/bin/chromium --test-type --no-sandbox --disable-gpu --disable-dev-shm-usage --remote-debugging-port=0 "$@"\n`);
chmodSync(lanceur, 0o755);
const portPage = await portLibre();
const base = { ...process.env, HOME: maison, KALOMA_PORT_FENETRE: String(portPage) };
delete base.USERPROFILE;
delete base.XDG_DATA_HOME;
const envWebkit = { ...base, LOCALAPPDATA: join(racine, 'webkit') };
const envChromium = { ...base, LOCALAPPDATA: join(racine, 'chromium') };
const profil = join(racine, 'chromium', 'KALOMA', 'com.kaloma.ptme', 'profil-fenetre');

async function webkit(pilote) {
  const debut = performance.now();
  const session = await ouvrirSession(pilote, BINAIRE, 'kaloma-ptme');
  while (!(await session.script('return document.body ? document.body.innerText : ""')).includes(TEXTE)) await attendre(20);
  const ms = performance.now() - debut;
  await session.fermer();
  await attendre(500);
  return ms;
}

async function navigateur() {
  rmSync(join(profil, 'DevToolsActivePort'), { force: true });
  const debut = performance.now();
  const hote = spawn(BINAIRE, ['--navigateur', lanceur], { env: envChromium, stdio: 'ignore' });
  const fin = new Promise((r) => hote.once('exit', r));
  let port = null;
  while (!port) {
    try {
      port = readFileSync(join(profil, 'DevToolsActivePort'), 'utf8').split('\n')[0];
    } catch {
      await attendre(20);
    }
  }
  const b = await chromium.connectOverCDP(`http://127.0.0.1:${port}`);
  let ms = null;
  while (ms === null) {
    for (const p of b.contexts()[0].pages()) {
      if ((await p.evaluate(() => (document.body ? document.body.innerText : '')).catch(() => '')).includes(TEXTE)) {
        ms = performance.now() - debut;
      }
    }
    if (ms === null) await attendre(20);
  }
  hote.kill('SIGTERM');
  await fin;
  await b.close().catch(() => {});
  return ms;
}

const mediane = (t) => [...t].sort((a, b) => a - b)[Math.floor(t.length / 2)];
const pilote = await demarrerPilote(envWebkit);
const mesures = { webkit: [], navigateur: [] };
try {
  await webkit(pilote);
  await navigateur();
  for (let i = 0; i < PASSAGES; i++) {
    mesures.webkit.push(await webkit(pilote));
    mesures.navigateur.push(await navigateur());
  }
} finally {
  await pilote.arreter();
  rmSync(racine, { recursive: true, force: true });
}
const mw = mediane(mesures.webkit);
const mn = mediane(mesures.navigateur);
console.log(JSON.stringify({ passages: PASSAGES, webkit_ms: mesures.webkit.map(Math.round), navigateur_ms: mesures.navigateur.map(Math.round) }));
console.log(`Médianes : WebKitGTK ${Math.round(mw)} ms, Chromium ${Math.round(mn)} ms, rapport ${(mn / mw).toFixed(2)} (objectif ≤ 1,5)`);
