// Banc : une liste de 1 000 fiches rendue en PDF dans le vrai Chromium (page d'essai des documents).
// Usage : node bench/client/pdf-liste.mjs [répétitions=5] [fiches=1000]
// Rapporte la médiane du temps de rendu et le plus long blocage de la page pendant le rendu.
import { createRequire } from 'node:module';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';

const racine = resolve(dirname(fileURLToPath(import.meta.url)), '../..');
const client = join(racine, 'client');
const requerir = createRequire(join(client, 'package.json'));
const { build, preview } = await import(pathToFileURL(requerir.resolve('vite')).href);
const { chromium } = requerir('playwright-core');

const repetitions = Number(process.argv[2] ?? 5);
const nombre = Number(process.argv[3] ?? 1000);
const configuration = join(client, 'e2e/pdf/banc/vite.config.ts');

await build({ configFile: configuration, logLevel: 'error' });
const serveur = await preview({ configFile: configuration, preview: { host: '127.0.0.1', port: 0 }, logLevel: 'error' });
const adresse = serveur.resolvedUrls.local[0];
const navigateur = await chromium.launch({
  executablePath: process.env.KALOMA_CHROMIUM ?? '/usr/lib/chromium/chromium',
  headless: true,
  args: ['--no-sandbox', '--disable-gpu', '--disable-dev-shm-usage'],
});
try {
  const page = await navigateur.newPage();
  await page.goto(`${adresse}?n=3`);
  await page.waitForFunction(() => 'kalomaBanc' in window);
  const mesures = [];
  for (let i = 0; i < repetitions; i++) {
    const r = await page.evaluate(async ({ n }) => {
      // Battement toutes les 16 ms : le plus grand écart dit combien de temps la page est restée figée.
      let dernier = performance.now();
      let pire = 0;
      const battement = setInterval(() => {
        const t = performance.now();
        pire = Math.max(pire, t - dernier);
        dernier = t;
      }, 16);
      const m = await window.kalomaBanc.mesurerListe(n, 'landscape');
      clearInterval(battement);
      pire = Math.max(pire, performance.now() - dernier);
      return { ...m, blocage: pire };
    }, { n: nombre });
    mesures.push(r);
    console.log(`essai ${i + 1} : ${Math.round(r.ms)} ms, plus long blocage ${Math.round(r.blocage)} ms, ${Math.round(r.octets / 1024)} Kio`);
  }
  const mediane = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
  console.log(`Médiane (${nombre} fiches, paysage, ${repetitions} essais, le premier charge la bibliothèque) : ${Math.round(mediane(mesures.map((m) => m.ms)))} ms ; plus long blocage médian ${Math.round(mediane(mesures.map((m) => m.blocage)))} ms`);
} finally {
  await navigateur.close();
  await new Promise((ok) => serveur.httpServer.close(ok));
}
