// Banc des relances du jour et de la cascade PTME sur 10 000 fiches liées, dans le vrai Chromium.
// Usage : `node bench/client/suivi.mjs [répétitions] [fiches] [--lent F]` (construit sa propre page de banc, hors de dist/).
// `--lent F` : processeur de la page ralenti F fois (Emulation.setCPUThrottlingRate), comme sur un vieux poste.
// Chaque passage, sur des tables neuves : liste de relances du jour + cascade d'un mois + cascade d'un trimestre ;
// on rapporte les médianes, et à part le changement de période du rapport.
import { createRequire } from 'node:module';
import { mkdtemp, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { servirDist } from './outils.mjs';

const racine = fileURLToPath(new URL('../../client/', import.meta.url));
const exiger = createRequire(join(racine, 'package.json'));
const { chromium } = exiger('playwright-core');
const { build } = exiger('vite');
const options = process.argv.slice(2);
const iLent = options.indexOf('--lent');
const LENT = iLent >= 0 ? Number(options[iLent + 1]) : 1;
if (iLent >= 0) options.splice(iLent, 2);
const REPETITIONS = Number(options[0] ?? 15);
const FICHES = Number(options[1] ?? 10_000);

async function main() {
  const sortie = await mkdtemp(join(tmpdir(), 'kaloma-banc-suivi-'));
  await build({ root: fileURLToPath(new URL('./suivi/', import.meta.url)), base: './', logLevel: 'warn', build: { outDir: sortie, emptyOutDir: true } });
  const serveur = await servirDist(sortie);
  const navigateur = await chromium.launch({
    executablePath: process.env.KALOMA_CHROMIUM ?? '/usr/lib/chromium/chromium',
    headless: true,
    args: ['--no-sandbox', '--disable-gpu', '--no-first-run', '--disable-dev-shm-usage'],
  });
  try {
    const page = await navigateur.newPage();
    await page.goto(`http://127.0.0.1:${serveur.address().port}/`);
    await page.waitForSelector('body[data-pret="1"]', { state: 'attached' });
    if (LENT > 1) await (await page.context().newCDPSession(page)).send('Emulation.setCPUThrottlingRate', { rate: LENT });
    const r = await page.evaluate(([n, f]) => window.bancSuivi.mesurer(n, f), [REPETITIONS, FICHES]);
    if (LENT > 1) console.log(`processeur de la page ralenti ${LENT} fois`);
    const ms = (v) => `${v.toFixed(1)} ms`;
    console.log(`${r.fiches} fiches, ${REPETITIONS} passages : ${r.lignes} relances, ${r.inscrites} inscrites en novembre 2026`);
    console.log(`médianes — relances ${ms(r.relances)}, cascades mois + trimestre ${ms(r.cascades)}, ensemble ${ms(r.ensemble)}`);
    console.log(`changement de période du rapport (tables déjà liées) : médiane ${ms(r.changementPeriode)}`);
    console.log(`premier passage ${ms(r.premier)} (compilation du code comprise), pire passage ${ms(r.pire)}`);
  } finally {
    await navigateur.close();
    serveur.close();
    await rm(sortie, { recursive: true, force: true });
  }
}

main().catch((e) => {
  console.error(e);
  process.exit(1);
});
