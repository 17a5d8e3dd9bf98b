// La fenêtre navigateur de bout en bout : le vrai hôte lance le Chromium de Debian en mode application
// (un petit script le lance avec le débogage distant pour que le test le pilote), puis mise en route, une fiche,
// un PDF enregistré dans Documents par le pont, second lancement, rechargement, fermeture, redémarrage
// avec les données gardées, et page fermée alors que le navigateur reste en vie.
import assert from 'node:assert/strict';
import { execFileSync, spawn, spawnSync } from 'node:child_process';
import { chmodSync, existsSync, mkdirSync, mkdtempSync, readFileSync, readdirSync, rmSync, writeFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { parcours } from '../hote_fenetre/parcours.mjs';
import { portLibre } from '../hote_fenetre/webdriver.mjs';
import {
  PIN,
  SCRIPT_INTRUS_PROCESSUS,
  attendre,
  ficheEtPdf,
  finDansLes,
  intrusAvecLeTicket,
  miseEnRoute,
  session,
  suiteEtapes,
  verifierArgumentsNavigateur,
} from './etapes.mjs';

const ici = dirname(fileURLToPath(import.meta.url));
const { chromium } = createRequire(resolve(ici, '../../client/package.json'))('playwright-core');
const BINAIRE = process.env.KALOMA_BINAIRE;
const CHROMIUM = process.env.KALOMA_CHROMIUM_LANCEUR ?? '/usr/bin/chromium';
if (!process.env.DISPLAY) {
  console.log("Pas d'affichage (DISPLAY vide) : fenêtre navigateur ignorée ; lancez-la par ./test.sh hote.");
  process.exit(77);
}

const racine = mkdtempSync(join(tmpdir(), 'kaloma-navigateur-'));
const maison = join(racine, 'maison');
const locales = join(racine, 'locales');
const bin = join(racine, 'bin');
for (const d of [maison, locales, bin]) mkdirSync(d, { recursive: true });
writeFileSync(join(bin, 'xdg-open'), '#!/bin/sh\nexit 0\n');
// Le « navigateur » donné à l'hôte : Chromium, avec ce qu'il faut au test (jamais dans les arguments du produit).
const lanceur = join(bin, 'navigateur-test');
const lancements = join(racine, 'lancements.txt');
writeFileSync(
  lanceur,
  `#!/bin/sh\nprintf '%s\\n' "--- lancement" "$@" >> '${lancements}'\n` +
    `exec '${CHROMIUM}' --test-type --no-sandbox --disable-gpu --disable-dev-shm-usage --remote-debugging-port=0 $KALOMA_TEST_OPTIONS "$@" 2>>'${join(racine, 'chromium.log')}'\n`,
);
for (const f of ['xdg-open', 'navigateur-test']) chmodSync(join(bin, f), 0o755);
const portPage = await portLibre();
const origine = `http://127.0.0.1:${portPage}`;
const env = { ...process.env, HOME: maison, LOCALAPPDATA: locales, PATH: `${bin}:${process.env.PATH}`, KALOMA_PORT_FENETRE: String(portPage) };
delete env.USERPROFILE;
delete env.XDG_DATA_HOME;
const profil = join(locales, 'KALOMA', 'com.kaloma.ptme', 'profil-fenetre');
const documents = join(maison, 'Documents', 'KALOMA PTME');

/** Lance l'hôte en mode navigateur et se branche sur le Chromium qu'il a lancé. */
async function demarrer(options = '') {
  rmSync(join(profil, 'DevToolsActivePort'), { force: true });
  const hote = spawn(BINAIRE, ['--navigateur', lanceur], { env: { ...env, KALOMA_TEST_OPTIONS: options }, stdio: ['ignore', 'inherit', 'inherit'] });
  hote.fin = new Promise((ok) => hote.once('exit', (code, signal) => ok({ code, signal })));
  let portDebogage = null;
  for (let i = 0; i < 600 && !portDebogage; i++) {
    if (hote.exitCode !== null) throw new Error(`l'hôte s'est arrêté au démarrage (code ${hote.exitCode})`);
    try {
      portDebogage = readFileSync(join(profil, 'DevToolsActivePort'), 'utf8').split('\n')[0];
    } catch {
      await attendre(100);
    }
  }
  assert.ok(portDebogage, 'Chromium n\'a pas écrit son port de débogage');
  const navigateur = await chromium.connectOverCDP(`http://127.0.0.1:${portDebogage}`);
  const contexte = navigateur.contexts()[0];
  let page = null;
  for (let i = 0; i < 300 && !page; i++) {
    page = contexte.pages().find((p) => p.url().startsWith(origine)) ?? null;
    if (!page) await attendre(100);
  }
  assert.ok(page, `aucune page ${origine} dans le navigateur`);
  await page.waitForFunction(() => typeof window.__KALOMA_INVOKE__ === 'function', null, { timeout: 60_000 });
  return { hote, navigateur, page, portDebogage };
}

const suite = suiteEtapes();
const { etape } = suite;
let courant = null;
try {
  courant = await demarrer();
  let { page } = courant;
  let u = parcours(session(page));

  let ticket = null;
  await etape("le navigateur reçoit l'adresse à ticket, le profil à nous et la taille de la fenêtre", async () => {
    const args = readFileSync(lancements, 'utf8').trim().split('\n');
    assert.equal(args.filter((a) => a === '--- lancement').length, 1);
    ticket = verifierArgumentsNavigateur(args, origine);
    assert.ok(args.includes(`--user-data-dir=${profil}`), args.join(' '));
  });

  await etape("le ticket quitte aussitôt la barre d'adresse ; le jeton échangé reste pour l'onglet", async () => {
    assert.equal(page.url(), `${origine}/`);
    const jeton = await page.evaluate(() => sessionStorage.getItem('kaloma-jeton-fenetre'));
    assert.match(jeton, /^[0-9a-f]{64}$/);
    assert.notEqual(jeton, ticket);
    assert.equal(await page.evaluate(() => document.documentElement.getAttribute('translate')), 'no');
    assert.equal(await page.evaluate(() => window.isSecureContext && typeof crypto.subtle?.digest), 'function');
  });

  await etape('un second lancement ne lance ni serveur ni fenêtre : il le dit et s\'arrête', async () => {
    const r = spawnSync(BINAIRE, ['--navigateur', lanceur], { env, encoding: 'utf8', timeout: 30_000 });
    assert.equal(r.status, 0, r.stderr);
    assert.match(r.stdout, /KALOMA PTME est déjà ouvert/);
    assert.equal(readFileSync(lancements, 'utf8').split('\n').filter((a) => a === '--- lancement').length, 1);
    assert.equal(courant.hote.exitCode, null);
  });

  await etape("un autre utilisateur du poste lit l'adresse dans la liste des processus : le ticket ne lui sert à rien", async () => {
    // En root (comme ici), l'intrus tourne sous « nobody » ; sinon, un autre processus qui ne sait que l'adresse.
    const enRoot = process.getuid?.() === 0;
    let vu;
    if (enRoot) {
      const r = spawnSync('runuser', ['-u', 'nobody', '--', process.execPath, '-e', SCRIPT_INTRUS_PROCESSUS, String(portPage)], {
        encoding: 'utf8',
        timeout: 60_000,
        cwd: '/',
      });
      assert.equal(r.status, 0, r.stderr);
      vu = JSON.parse(r.stdout.trim().split('\n').pop());
      assert.equal(vu.uid, 65534);
      assert.equal(vu.ticket, ticket, 'l\'intrus n\'a pas trouvé l\'adresse du navigateur');
    } else {
      console.log('     (pas root : intrus dans un second processus du même utilisateur)');
      vu = await intrusAvecLeTicket(portPage, ticket);
    }
    assert.equal(vu.session.statut, 403, vu.session.corps);
    assert.doesNotMatch(vu.session.corps, /"jeton"/);
    assert.equal(vu.commande.statut, 403, vu.commande.corps);
    // Rien d'écrit, et la session de la page marche toujours.
    assert.ok(!existsSync(documents) || !readdirSync(documents).some((f) => f.startsWith('intrus')), 'un fichier de l\'intrus est écrit');
    const erreur = await page.evaluate(() => window.__KALOMA_INVOKE__('ouvrir_url_externe', {}).then(() => 'résolu', (e) => e.message));
    assert.equal(erreur, 'Argument manquant : url');
  });

  await etape("un second onglet, ou l'adresse au ticket usé (historique) : le message, et jamais le pont", async () => {
    for (const adresse of [`${origine}/`, `${origine}/#ticket=${ticket}`]) {
      const onglet = await page.context().newPage();
      const auPont = [];
      onglet.on('request', (r) => {
        const chemin = new URL(r.url()).pathname;
        if (chemin.startsWith('/__kaloma/') && chemin !== '/__kaloma/pont.js' && chemin !== '/__kaloma/session') auPont.push(chemin);
      });
      await onglet.goto(adresse);
      await onglet.getByText('Ouvrez KALOMA PTME depuis son raccourci.').waitFor({ timeout: 60_000 });
      assert.equal(await onglet.evaluate(() => typeof window.__KALOMA_INVOKE__), 'undefined');
      assert.deepEqual(auPont, [], adresse);
      assert.equal(await onglet.getByText('Créer le compte et démarrer').count(), 0);
      if (process.env.KALOMA_CAPTURE) await onglet.screenshot({ path: process.env.KALOMA_CAPTURE.replace(/\.png$/, '-sans-jeton.png') });
      await onglet.close({ runBeforeUnload: false });
    }
    assert.equal(courant.hote.exitCode, null);
  });

  await etape("mise en route du propriétaire jusqu'au tableau de bord", async () => {
    await miseEnRoute(u);
  });

  await etape('une fiche créée puis son PDF enregistré dans Documents/KALOMA PTME par le pont', async () => {
    const chemin = await ficheEtPdf(u, page);
    assert.ok(chemin.startsWith(documents), chemin);
    const texte = execFileSync('pdftotext', ['-raw', chemin, '-'], { encoding: 'utf8' });
    assert.match(texte, /CSI Maternité Talangaï/);
  });

  await etape('après un rechargement, le pont répond encore (jeton gardé par l\'onglet)', async () => {
    await page.reload();
    await page.waitForFunction(() => typeof window.__KALOMA_INVOKE__ === 'function');
    const erreur = await page.evaluate(() => window.__KALOMA_INVOKE__('ouvrir_url_externe', {}).then(() => 'résolu', (e) => e.message));
    assert.equal(erreur, 'Argument manquant : url');
    u = parcours(session(page));
    await u.attendreTexte(/Code PIN|Tableau de bord — /);
    if (process.env.KALOMA_CAPTURE) await page.screenshot({ path: process.env.KALOMA_CAPTURE });
  });

  await etape("fermer la fenêtre arrête le navigateur, puis l'hôte", async () => {
    await page.close({ runBeforeUnload: false });
    const fin = await finDansLes(courant.hote, 30_000);
    assert.deepEqual(fin, { code: 0, signal: null });
    await assert.rejects(fetch(`${origine}/`), 'la page est encore servie');
  });

  await etape('au redémarrage, les données sont là (même origine, même profil)', async () => {
    courant = await demarrer('--keep-alive-for-test');
    page = courant.page;
    u = parcours(session(page));
    await u.remplir('Code PIN (6 chiffres) *', PIN);
    await u.cliquer("Déverrouiller l'application");
    await u.attendreTexte(/Dossier mère|Tableau de bord — /);
    await u.cliquerCss('.kaloma-acces-module');
    await u.attendreContenu('.kaloma-espace-compteur', '1 élément');
  });

  await etape("page fermée, navigateur resté en fond : l'hôte l'arrête puis s'arrête", async () => {
    await page.close({ runBeforeUnload: false });
    const fin = await finDansLes(courant.hote, 30_000);
    assert.deepEqual(fin, { code: 0, signal: null });
    await assert.rejects(fetch(`http://127.0.0.1:${courant.portDebogage}/json/version`), 'le navigateur tourne encore');
  });
} catch (e) {
  suite.echecs++;
  console.log(`ÉCHEC ${e.stack ?? e}`);
} finally {
  if (courant && courant.hote.exitCode === null) {
    courant.hote.kill('SIGTERM');
    await finDansLes(courant.hote, 20_000).catch(() => courant.hote.kill('SIGKILL'));
  }
  if (suite.echecs && existsSync(join(racine, 'chromium.log'))) {
    console.log(`Fin du journal de Chromium :\n${readFileSync(join(racine, 'chromium.log'), 'utf8').split('\n').slice(-30).join('\n')}`);
  }
  rmSync(racine, { recursive: true, force: true });
}
process.exit(suite.echecs ? 1 : 0);
