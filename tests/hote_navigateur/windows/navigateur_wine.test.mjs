// La fenêtre navigateur de l'exe Windows, sous Wine : l'hôte lance le navigateur témoin (il note ses
// arguments), puis le Chromium de Debian ouvre l'adresse reçue et mène la page contre l'hôte Windows :
// mise en route, une fiche, un PDF enregistré par le pont dans les Documents d'« Élodie ». Puis les refus du
// pont en requêtes brutes, un second lancement, la fin du navigateur qui arrête l'hôte, et Edge trouvé
// par la clé App Paths du registre quand --navigateur manque, arrêté par l'hôte quand sa page se ferme ;
// sans Edge, le message français.
// Lancé par tests/windows/suite.sh (préfixe Wine et wineserver déjà prêts).
import assert from 'node:assert/strict';
import { spawn, spawnSync } from 'node:child_process';
import { chmodSync, existsSync, mkdirSync, mkdtempSync, readFileSync, readdirSync, rmSync, statSync, writeFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { parcours } from '../../hote_fenetre/parcours.mjs';
import { portLibre } from '../../hote_fenetre/webdriver.mjs';
import {
  attendreQue,
  commandeBrute,
  ficheEtPdf,
  finDansLes,
  intrusAvecLeTicket,
  miseEnRoute,
  session,
  suiteEtapes,
  verifierArgumentsNavigateur,
} from '../etapes.mjs';

const ici = dirname(fileURLToPath(import.meta.url));
const depot = resolve(ici, '../../..');
const { chromium } = createRequire(join(depot, 'client/package.json'))('playwright-core');
const dossierBuild = process.env.KALOMA_BUILD_WINDOWS_DIR ?? join(depot, 'build-windows');
const prefixe = join(dossierBuild, 'wine-prefixe');
const lancer = join(depot, 'tests/windows/lancer-sous-wine.sh');
const exe = join(dossierBuild, 'kaloma-ptme.exe');
const enWindows = (chemin) => `Z:${chemin.replaceAll('/', '\\')}`;
const temoin = enWindows(join(dossierBuild, 'tests/windows/navigateur_temoin.exe'));
const envWine = { ...process.env, WINEPREFIX: prefixe, WINEDEBUG: '-all', USER: 'Élodie' };
const versLinux = (chemin) => spawnSync('winepath', ['-u', chemin], { env: envWine, encoding: 'utf8' }).stdout.trim();
const wine = (...args) => {
  const r = spawnSync(lancer, [prefixe, ...args], { env: envWine, encoding: 'utf8', timeout: 60_000 });
  assert.equal(r.status, 0, `${args.join(' ')} : ${r.stderr}`);
};

const racine = mkdtempSync(join(tmpdir(), 'kaloma-wine-navigateur-'));
// Wine confie l'ouverture d'un document enregistré à xdg-open : un témoin qui n'ouvre rien.
const bin = join(racine, 'bin');
mkdirSync(bin);
writeFileSync(join(bin, 'xdg-open'), '#!/bin/sh\nexit 0\n');
chmodSync(join(bin, 'xdg-open'), 0o755);
const portPage = await portLibre();
const origine = `http://127.0.0.1:${portPage}`;
const env = { ...envWine, PATH: `${bin}:${process.env.PATH}`, KALOMA_PORT_FENETRE: String(portPage), KALOMA_TEMOIN: enWindows(racine) };
const CLE_EDGE = 'HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\msedge.exe';
const PROFIL = 'C:\\users\\Élodie\\AppData\\Local\\KALOMA\\com.kaloma.ptme\\profil-fenetre';
const DOCUMENTS = 'c:\\users\\élodie\\documents\\kaloma ptme\\';
const lancements = () => (existsSync(join(racine, 'lancements.txt')) ? readFileSync(join(racine, 'lancements.txt'), 'utf8').split('\n').filter(Boolean).length : 0);

/** L'exe sous Wine, en mode navigateur ; attend que le témoin ait noté ses arguments. */
async function demarrer(options) {
  for (const f of ['arguments.txt', 'arret', 'lancements.txt']) rmSync(join(racine, f), { force: true });
  const hote = spawn(lancer, [prefixe, exe, ...options], { env, stdio: ['ignore', 'inherit', 'inherit'] });
  hote.fin = new Promise((ok) => hote.once('exit', (code, signal) => ok({ code, signal })));
  const args = await attendreQue("les arguments du navigateur témoin", () => {
    if (hote.exitCode !== null) throw new Error(`l'hôte s'est arrêté au démarrage (code ${hote.exitCode})`);
    const texte = existsSync(join(racine, 'arguments.txt')) ? readFileSync(join(racine, 'arguments.txt'), 'utf8') : '';
    return texte.endsWith('\n') && texte.trim().split('\n');
  }, 120_000);
  return { hote, args };
}

/** Fin du navigateur témoin : l'hôte doit s'arrêter de lui-même, code 0, page plus servie. */
async function arreterTemoin(hote) {
  writeFileSync(join(racine, 'arret'), '');
  const fin = await finDansLes(hote, 30_000);
  assert.deepEqual(fin, { code: 0, signal: null });
  await assert.rejects(fetch(`${origine}/`), 'la page est encore servie');
}

const suite = suiteEtapes();
const { etape } = suite;
let courant = null;
let navigateur = null;
try {
  courant = await demarrer(['--navigateur', temoin]);
  let ticket = null;
  let jeton = null;
  let page = null;
  let u = null;

  await etape("le navigateur reçoit l'adresse à ticket, le profil sous LOCALAPPDATA d'Élodie et la taille", async () => {
    ticket = verifierArgumentsNavigateur(courant.args, origine);
    assert.ok(courant.args.includes(`--user-data-dir=${PROFIL}`), courant.args.join('\n'));
    assert.ok(statSync(versLinux(PROFIL)).isDirectory(), 'dossier du profil absent');
    assert.equal(lancements(), 1);
  });

  await etape("Chromium ouvre l'adresse reçue : le ticket est échangé, le pont est prêt et le ticket quitte la barre d'adresse", async () => {
    navigateur = await chromium.launch({
      executablePath: process.env.KALOMA_CHROMIUM ?? '/usr/bin/chromium',
      args: ['--no-sandbox', '--disable-gpu', '--disable-dev-shm-usage'],
    });
    page = await navigateur.newPage({ viewport: { width: 1200, height: 800 } });
    await page.goto(courant.args.find((a) => a.startsWith('--app=')).slice('--app='.length));
    await page.waitForFunction(() => typeof window.__KALOMA_INVOKE__ === 'function', null, { timeout: 60_000 });
    assert.equal(page.url(), `${origine}/`);
    jeton = await page.evaluate(() => sessionStorage.getItem('kaloma-jeton-fenetre'));
    assert.match(jeton ?? '', /^[0-9a-f]{64}$/);
    assert.notEqual(jeton, ticket);
    u = parcours(session(page));
  });

  await etape("un autre programme qui n'a que l'adresse : le ticket déjà servi ne donne rien, rien n'est écrit", async () => {
    const vu = await intrusAvecLeTicket(portPage, ticket);
    assert.equal(vu.session.statut, 403, vu.session.corps);
    assert.doesNotMatch(vu.session.corps, /"jeton"/);
    assert.equal(vu.commande.statut, 403, vu.commande.corps);
    const documents = versLinux(DOCUMENTS);
    assert.ok(!existsSync(documents) || !readdirSync(documents).some((f) => f.startsWith(`intrus-${ticket.slice(0, 12)}`)));
    assert.equal(await page.evaluate(() => window.__KALOMA_INVOKE__('ouvrir_url_externe', {}).then(() => 'résolu', (e) => e.message)), 'Argument manquant : url');
  });

  await etape("enregistrer puis ouvrir : un .bat, un nom réservé ou un point final sont refusés, rien n'est écrit", async () => {
    const h = `Host: 127.0.0.1:${portPage}\r\nOrigin: ${origine}\r\nX-Kaloma-Jeton: ${jeton}\r\n`;
    // Noms propres à cette étape et à ce lancement (les Documents du préfixe restent d'une suite à l'autre).
    const marque = ticket.slice(12, 24);
    const cas = [
      [`x-${marque}.bat`, true],
      [`x-${marque}.pdf.bat`, false],
      [`x-${marque}.cmd`, true],
      ['CON.pdf', true],
      ['nul', false],
      [`x-${marque}.pdf.`, true],
      [`x-${marque}.json`, true],
    ];
    for (const [nom, ouvrir] of cas) {
      const r = await commandeBrute(portPage, h, 'enregistrer_fichier_local', { dossierApp: 'KALOMA PTME', nomFichier: nom, contenuBase64: 'eA==', ouvrirApres: ouvrir });
      const reponse = JSON.parse(r.corps);
      assert.equal(reponse.ok, false, `${nom} : ${r.corps}`);
      assert.match(reponse.erreur, /^(Nom de fichier refusé|Ouverture refusée)/, nom);
    }
    const documents = versLinux(DOCUMENTS);
    assert.deepEqual(readdirSync(documents).filter((f) => f.includes(marque)), []);
    // Témoin : un PDF nommé en majuscules passe, ouvert après l'enregistrement.
    const r = await commandeBrute(portPage, h, 'enregistrer_fichier_local', { dossierApp: 'KALOMA PTME', nomFichier: `rapport-${marque}.PDF`, contenuBase64: 'eA==', ouvrirApres: true });
    assert.equal(JSON.parse(r.corps).ok, true, r.corps);
  });

  await etape("mise en route du propriétaire jusqu'au tableau de bord, contre l'hôte Windows", async () => {
    await miseEnRoute(u);
  });

  await etape("une fiche puis son PDF enregistré par le pont dans les Documents d'Élodie", async () => {
    const chemin = await ficheEtPdf(u, page);
    assert.ok(chemin.toLowerCase().startsWith(DOCUMENTS), chemin);
    assert.equal(readFileSync(versLinux(chemin)).subarray(0, 5).toString('latin1'), '%PDF-');
    if (process.env.KALOMA_CAPTURE) await page.screenshot({ path: process.env.KALOMA_CAPTURE });
  });

  await etape('sans le bon jeton, Host ou Origin : 403 et aucune commande exécutée', async () => {
    const h = `Host: 127.0.0.1:${portPage}\r\n`;
    const o = `Origin: ${origine}\r\n`;
    const j = `X-Kaloma-Jeton: ${jeton}\r\n`;
    const cas = [
      ['sans jeton', h + o],
      ['mauvais jeton', `${h}${o}X-Kaloma-Jeton: ${'0'.repeat(64)}\r\n`],
      ['Host localhost', `Host: localhost:${portPage}\r\n${o}${j}`],
      ["Host d'un rebond DNS", `Host: exemple.test:${portPage}\r\n${o}${j}`],
      ["Origin d'un autre site", `${h}Origin: http://exemple.test\r\n${j}`],
      ['sans Origin', h + j],
    ];
    // Noms propres à ce lancement : les Documents du préfixe restent d'une suite à l'autre.
    const marque = jeton.slice(0, 12);
    const ecrire = (nom) => ({ dossierApp: 'KALOMA PTME', nomFichier: nom, contenuBase64: 'eA==', ouvrirApres: false });
    for (const [i, [nom, entetes]] of cas.entries()) {
      const r = await commandeBrute(portPage, entetes, 'enregistrer_fichier_local', ecrire(`refus-${marque}-${i}.txt`));
      assert.equal(r.statut, 403, nom);
    }
    // Témoin : les mêmes requêtes passent avec les bons en-têtes, et écrivent là où un refus aurait écrit.
    const r = await commandeBrute(portPage, h + o + j, 'enregistrer_fichier_local', ecrire(`accepte-${marque}.txt`));
    assert.equal(r.statut, 200, r.corps);
    const reponse = JSON.parse(r.corps);
    assert.equal(reponse.ok, true, r.corps);
    const documents = dirname(versLinux(reponse.resultat));
    assert.deepEqual(readdirSync(documents).filter((f) => f.includes(marque)), [`accepte-${marque}.txt`]);
  });

  await etape("un second lancement s'arrête en le disant, sans second navigateur", async () => {
    const r = spawnSync(lancer, [prefixe, exe, '--navigateur', temoin], { env, encoding: 'utf8', timeout: 60_000 });
    assert.equal(r.status, 0, r.stderr);
    assert.match(r.stdout, /KALOMA PTME est déjà ouvert/);
    assert.equal(lancements(), 1);
    assert.equal(courant.hote.exitCode, null);
    assert.equal(await page.evaluate(() => window.__KALOMA_INVOKE__('ouvrir_url_externe', {}).then(() => 'résolu', (e) => e.message)), 'Argument manquant : url');
  });

  await etape("la fin du navigateur arrête l'hôte", async () => {
    await arreterTemoin(courant.hote);
  });

  await etape("sans --navigateur, le navigateur de la clé App Paths (Edge) est lancé ; page fermée, l'hôte l'arrête", async () => {
    await page.close({ runBeforeUnload: false });
    wine('reg', 'add', CLE_EDGE, '/ve', '/d', temoin, '/f');
    try {
      courant = await demarrer([]);
      verifierArgumentsNavigateur(courant.args, origine);
      assert.ok(courant.args.includes(`--user-data-dir=${PROFIL}`), courant.args.join('\n'));
      // Comme Edge resté en fond : la page se ferme, le navigateur non ; l'hôte doit l'arrêter puis s'arrêter
      // (il ne rend la main qu'une fois ce processus fini).
      const autre = await navigateur.newPage();
      await autre.goto(courant.args.find((a) => a.startsWith('--app=')).slice('--app='.length));
      await autre.waitForFunction(() => typeof window.__KALOMA_INVOKE__ === 'function', null, { timeout: 60_000 });
      await autre.close({ runBeforeUnload: false });
      assert.deepEqual(await finDansLes(courant.hote, 60_000), { code: 0, signal: null });
      assert.ok(!existsSync(join(racine, 'arret')));
      await assert.rejects(fetch(`${origine}/`), 'la page est encore servie');
    } finally {
      wine('reg', 'delete', CLE_EDGE, '/f');
    }
  });
  await etape("sans Edge ni --navigateur : le message français, aucun navigateur, l'hôte s'arrête", async () => {
    for (const f of ['arguments.txt', 'lancements.txt']) rmSync(join(racine, f), { force: true });
    // Sans affichage, Wine ne peut pas ouvrir la boîte de message (rien n'attend un clic) : le message doit
    // aussi sortir sur la sortie d'erreur, jamais un échec muet.
    const sansAffichage = { ...env };
    delete sansAffichage.DISPLAY;
    delete sansAffichage.WAYLAND_DISPLAY;
    const r = spawnSync(lancer, [prefixe, exe], { env: sansAffichage, encoding: 'utf8', timeout: 60_000 });
    assert.equal(r.status, 1, r.stderr);
    assert.match(r.stderr, /Microsoft Edge, introuvable sur ce poste[\s\S]*Installez Microsoft Edge/);
    assert.equal(lancements(), 0);
    await assert.rejects(fetch(`${origine}/`), 'une page est servie');
  });
} catch (e) {
  suite.echecs++;
  console.log(`ÉCHEC ${e.stack ?? e}`);
} finally {
  await navigateur?.close();
  if (courant && courant.hote.exitCode === null) {
    writeFileSync(join(racine, 'arret'), '');
    await finDansLes(courant.hote, 30_000).catch(() => courant.hote.kill('SIGKILL'));
  }
  rmSync(racine, { recursive: true, force: true });
}
process.exit(suite.echecs ? 1 : 0);
