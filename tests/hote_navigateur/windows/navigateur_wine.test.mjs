// La fenêtre navigateur de l'exe Windows, sous Wine. L'hôte lance le navigateur témoin, qui fait comme Edge
// quand il remet son adresse : il démarre un enfant (le navigateur, qui note ses arguments) et finit aussitôt
// avec le code 24. Le Chromium de Debian ouvre l'adresse reçue par l'enfant et mène la page contre l'hôte
// Windows : mise en route, une fiche, un PDF enregistré par le pont dans les Documents d'« Élodie ». Puis les
// refus du pont en requêtes brutes, un second lancement (l'adresse remise au navigateur du profil), la page
// fermée qui arrête l'hôte puis l'enfant ; l'hôte tué (TerminateProcess) qui emporte le navigateur par son job ;
// un navigateur resté ouvert sur le profil qui reçoit la nouvelle adresse et finit avec l'hôte ; la fermeture
// de session de Windows ; deux comptes du même poste avec chacun son port, gardé d'un lancement à l'autre ;
// Edge trouvé par la clé App Paths du registre, trop ancien (refusé) ou récent, arrêté quand sa page se ferme ;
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
const temoinVersion = (v) => enWindows(join(dossierBuild, `tests/windows/navigateur_temoin_${v}.exe`));
const outil = join(dossierBuild, 'tests/windows/outil_processus.exe');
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
const lignes = (nom) => (existsSync(join(racine, nom)) ? readFileSync(join(racine, nom), 'utf8').split('\n').filter(Boolean).length : 0);
const lancements = () => lignes('lancements.txt');
const noteDuTemoin = (nom) => Number(readFileSync(join(racine, nom), 'utf8').trim());
const adresse = (args) => args.find((a) => a.startsWith('--app=')).slice('--app='.length);

/** Outil des tests (processus Windows) ; rend son code de sortie. */
function outilProcessus(prefixeWine, ...args) {
  const r = spawnSync(lancer, [prefixeWine, outil, ...args], { env: { ...envWine, WINEPREFIX: prefixeWine }, encoding: 'utf8', timeout: 180_000 });
  return r.status;
}
/** Attend la fin d'un processus Windows (signal positif : l'outil rend 0 quand il est fini). */
const processusFini = (pid, prefixeWine = prefixe) => assert.equal(outilProcessus(prefixeWine, 'attendre', String(pid), '120'), 0, `processus ${pid} encore là`);

/**
 * Fin d'un processus Windows tué par un autre (TerminateProcess, job) : le signal est la fin côté Windows ; le
 * processus Linux de Wine qui le portait peut tarder à s'en aller, il est alors arrêté.
 */
function finWindows(pid, enveloppe) {
  processusFini(pid);
  if (enveloppe.exitCode === null) enveloppe.kill('SIGKILL');
}

/** Ouvre une adresse de la page dans Chromium et attend le pont. */
async function ouvrirPage(url) {
  const p = await navigateur.newPage({ viewport: { width: 1200, height: 800 } });
  await p.goto(url);
  await p.waitForFunction(() => typeof window.__KALOMA_INVOKE__ === 'function', null, { timeout: 60_000 });
  return p;
}
const invoquer = (p, nom, args) => p.evaluate(([n, a]) => window.__KALOMA_INVOKE__(n, a).then((r) => ({ ok: r }), (e) => ({ erreur: e.message })), [nom, args]);

/** L'exe sous Wine, en mode navigateur ; attend que le témoin ait noté ses arguments. */
async function demarrer(options, plus = {}) {
  for (const f of ['arguments.txt', 'arret', 'lancements.txt', 'remises.txt', 'pid.txt', 'hote.txt']) rmSync(join(racine, f), { force: true });
  const hote = spawn(lancer, [prefixe, exe, ...options], { env: { ...env, ...plus }, stdio: ['ignore', 'inherit', 'inherit'] });
  hote.fin = new Promise((ok) => hote.once('exit', (code, signal) => ok({ code, signal })));
  const args = await attendreQue("les arguments du navigateur témoin", () => {
    if (hote.exitCode !== null) throw new Error(`l'hôte s'est arrêté au démarrage (code ${hote.exitCode})`);
    const texte = existsSync(join(racine, 'arguments.txt')) ? readFileSync(join(racine, 'arguments.txt'), 'utf8') : '';
    return texte.endsWith('\n') && texte.trim().split('\n');
  }, 120_000);
  return { hote, args };
}

const suite = suiteEtapes();
const { etape } = suite;
let courant = null;
let navigateur = null;
const REMISE = { KALOMA_TEMOIN_REMISE: '1' };
const prefixe2 = `${prefixe}-compte2`;
const hotes2 = [];
try {
  courant = await demarrer(['--navigateur', temoin], REMISE);
  let ticket = null;
  let jeton = null;
  let page = null;
  let u = null;
  let enfant = 0;

  await etape("le lancement remet l'adresse à un enfant et finit : l'enfant a l'adresse à ticket, le profil d'Élodie et la taille", async () => {
    ticket = verifierArgumentsNavigateur(courant.args, origine);
    assert.ok(courant.args.includes(`--user-data-dir=${PROFIL}`), courant.args.join('\n'));
    assert.ok(statSync(versLinux(PROFIL)).isDirectory(), 'dossier du profil absent');
    // Le processus lancé par l'hôte (noté par son enfant) puis l'enfant.
    assert.equal(lancements(), 2);
    enfant = noteDuTemoin('pid.txt');
    const lanceur = noteDuTemoin('hote.txt');
    assert.ok(enfant > 0 && lanceur > 0);
  });

  await etape("Chromium ouvre l'adresse reçue par l'enfant : le ticket est échangé, le pont est prêt et le ticket quitte la barre d'adresse", async () => {
    navigateur = await chromium.launch({
      executablePath: process.env.KALOMA_CHROMIUM ?? '/usr/bin/chromium',
      args: ['--no-sandbox', '--disable-gpu', '--disable-dev-shm-usage'],
    });
    page = await ouvrirPage(adresse(courant.args));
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

  await etape("un second lancement s'arrête en le disant ; l'adresse est remise au navigateur du profil, sans second navigateur", async () => {
    const r = spawnSync(lancer, [prefixe, exe, '--navigateur', temoin], { env, encoding: 'utf8', timeout: 60_000 });
    assert.equal(r.status, 0, r.stderr);
    assert.match(r.stdout, /KALOMA PTME est déjà ouvert/);
    // Sans fenêtre à ramener (le lanceur est parti), l'hôte relance la même commande : elle est remise à l'enfant.
    await attendreQue('la remise au navigateur du profil', () => lignes('remises.txt') === 1);
    assert.equal(lancements(), 3);
    assert.equal(noteDuTemoin('pid.txt'), enfant);
    assert.equal(courant.hote.exitCode, null);
    assert.equal(await page.evaluate(() => window.__KALOMA_INVOKE__('ouvrir_url_externe', {}).then(() => 'résolu', (e) => e.message)), 'Argument manquant : url');
  });

  await etape("la page quittée, l'hôte s'arrête, puis le navigateur qui avait reçu l'adresse (job)", async () => {
    // La page part par une navigation (son pagehide a tout son temps) : à la fermeture d'un onglet encore occupé,
    // une machine très chargée laisse parfois Chromium couper la page avant son signal (vu une fois sur six).
    // La fermeture d'onglet elle-même est éprouvée plus bas (Edge de la clé App Paths), sur une page au repos.
    await page.goto('about:blank');
    await page.close({ runBeforeUnload: false });
    const fin = await finDansLes(courant.hote, 120_000).catch(async (e) => {
      // Pour le diagnostic : l'hôte sert-il encore la page, et combien de pages le navigateur garde-t-il ?
      const servie = await fetch(`${origine}/`).then((r) => r.status, (x) => String(x));
      throw new Error(`${e.message} ; page servie : ${servie} ; pages ouvertes : ${navigateur.contexts().map((c) => c.pages().map((p) => p.url()).join(',')).join(' | ')}`);
    });
    assert.deepEqual(fin, { code: 0, signal: null });
    processusFini(enfant);
    assert.ok(!existsSync(join(racine, 'arret')));
    await assert.rejects(fetch(`${origine}/`), 'la page est encore servie');
  });

  await etape("l'hôte tué (TerminateProcess) : le navigateur finit avec lui, par le job", async () => {
    courant = await demarrer(['--navigateur', temoin], REMISE);
    const hote = noteDuTemoin('hote.txt');
    enfant = noteDuTemoin('pid.txt');
    assert.equal(outilProcessus(prefixe, 'tuer', String(hote)), 0);
    processusFini(enfant);
    finWindows(hote, courant.hote);
  });

  await etape("un navigateur resté ouvert sur le profil reçoit la nouvelle adresse (elle l'emporte) et finit avec l'hôte", async () => {
    for (const f of ['arguments.txt', 'pid.txt', 'remises.txt']) rmSync(join(racine, f), { force: true });
    const reste = spawn(lancer, [prefixe, temoin, '--app=http://127.0.0.1:1/#jeton=ancien', `--user-data-dir=${PROFIL}`], {
      env,
      stdio: 'ignore',
    });
    reste.fin = new Promise((ok) => reste.once('exit', (code, signal) => ok({ code, signal })));
    await attendreQue('le navigateur resté ouvert', () => existsSync(join(racine, 'pid.txt')));
    const pidReste = noteDuTemoin('pid.txt');
    courant = await demarrer(['--navigateur', temoin]);
    // demarrer() a effacé les notes : la remise les réécrit (nouvelle adresse, même navigateur).
    ticket = verifierArgumentsNavigateur(courant.args, origine);
    assert.equal(lignes('remises.txt'), 1);
    assert.ok(!existsSync(join(racine, 'pid.txt')), 'un second navigateur a démarré');
    page = await ouvrirPage(adresse(courant.args));
    assert.equal((await invoquer(page, 'ouvrir_url_externe', {})).erreur, 'Argument manquant : url');
    await page.close({ runBeforeUnload: false });
    assert.deepEqual(await finDansLes(courant.hote, 120_000), { code: 0, signal: null });
    finWindows(pidReste, reste);
  });

  await etape("fermeture de session de Windows : partage arrêté, navigateur arrêté, l'hôte finit normalement", async () => {
    courant = await demarrer(['--navigateur', temoin], REMISE);
    enfant = noteDuTemoin('pid.txt');
    page = await ouvrirPage(adresse(courant.args));
    const portPartage = await portLibre();
    const partage = await invoquer(page, 'demarrer_serveur_wifi', { port: portPartage, snapshotJson: '{}' });
    assert.ok(partage.ok, JSON.stringify(partage));
    assert.ok((await fetch(`http://127.0.0.1:${portPartage}/`)).status > 0);
    // Wine envoie WM_QUERYENDSESSION puis WM_ENDSESSION aux fenêtres de premier niveau, comme Windows.
    const r = spawnSync('wineboot', ['--end-session'], { env: envWine, encoding: 'utf8', timeout: 120_000 });
    assert.equal(r.status, 0, r.stderr);
    assert.deepEqual(await finDansLes(courant.hote, 120_000), { code: 0, signal: null });
    processusFini(enfant);
    await assert.rejects(fetch(`http://127.0.0.1:${portPartage}/`), 'le partage répond encore');
    await assert.rejects(fetch(`${origine}/`), 'la page est encore servie');
  });

  await etape("deux comptes Windows du même poste : chacun son port de la plage 47800–47899, gardé au lancement suivant", async () => {
    const FICHIER_PORT = 'C:\\users\\Élodie\\AppData\\Local\\KALOMA\\com.kaloma.ptme\\port-fenetre';
    // Un second préfixe Wine : un autre compte (sa propre session, ses propres données locales).
    const comptes = [
      { prefixe, temoin: racine },
      { prefixe: prefixe2, temoin: mkdtempSync(join(tmpdir(), 'kaloma-wine-compte2-')) },
    ];
    assert.equal(outilProcessus(prefixe2, 'attendre', '0', '0'), 0);  // crée le préfixe au besoin
    for (const c of comptes) {
      c.envWine = { ...envWine, WINEPREFIX: c.prefixe };
      c.fichierPort = spawnSync('winepath', ['-u', FICHIER_PORT], { env: c.envWine, encoding: 'utf8' }).stdout.trim();
      rmSync(c.fichierPort, { force: true });  // un compte neuf
    }
    const lancerCompte = async (c) => {
      for (const f of ['arguments.txt', 'arret', 'pid.txt']) rmSync(join(c.temoin, f), { force: true });
      const e = { ...c.envWine, PATH: env.PATH, KALOMA_TEMOIN: enWindows(c.temoin) };
      delete e.KALOMA_PORT_FENETRE;
      const hote = spawn(lancer, [c.prefixe, exe, '--navigateur', temoin], { env: e, stdio: ['ignore', 'inherit', 'inherit'] });
      hote.fin = new Promise((ok) => hote.once('exit', (code, signal) => ok({ code, signal })));
      hotes2.push(hote);
      const args = await attendreQue(`les arguments du navigateur (${c.prefixe})`, () => {
        if (hote.exitCode !== null) throw new Error(`l'hôte s'est arrêté au démarrage (code ${hote.exitCode})`);
        const texte = existsSync(join(c.temoin, 'arguments.txt')) ? readFileSync(join(c.temoin, 'arguments.txt'), 'utf8') : '';
        return texte.endsWith('\n') && texte.trim().split('\n');
      }, 120_000);
      const port = Number(/^http:\/\/127\.0\.0\.1:(\d+)\//.exec(adresse(args))[1]);
      // pid.txt est écrit avant arguments.txt.
      return { hote, port, pid: Number(readFileSync(join(c.temoin, 'pid.txt'), 'utf8').trim()) };
    };
    const arreterCompte = async (c, lance) => {
      const r = spawnSync('wineboot', ['--end-session'], { env: c.envWine, encoding: 'utf8', timeout: 120_000 });
      assert.equal(r.status, 0, r.stderr);
      assert.deepEqual(await finDansLes(lance.hote, 120_000), { code: 0, signal: null });
      processusFini(lance.pid, c.prefixe);
    };
    const [a, b] = await Promise.all(comptes.map(lancerCompte));
    for (const [c, l] of [[comptes[0], a], [comptes[1], b]]) {
      assert.ok(l.port >= 47800 && l.port <= 47899, String(l.port));
      assert.equal(readFileSync(c.fichierPort, 'utf8').trim(), String(l.port));
      // Chaque compte sert sa propre page.
      assert.equal((await fetch(`http://127.0.0.1:${l.port}/`)).status, 200);
    }
    assert.notEqual(a.port, b.port);
    await Promise.all([arreterCompte(comptes[0], a), arreterCompte(comptes[1], b)]);
    // Relancés dans l'autre ordre : chacun reprend le port noté, pas le premier libre.
    const b2 = await lancerCompte(comptes[1]);
    const a2 = await lancerCompte(comptes[0]);
    assert.deepEqual([a2.port, b2.port], [a.port, b.port]);
    await Promise.all([arreterCompte(comptes[0], a2), arreterCompte(comptes[1], b2)]);
    rmSync(comptes[1].temoin, { recursive: true, force: true });
  });

  await etape("Edge trop ancien (100.0.0.0) : refusé en français, version installée et quoi faire ; 120 démarre", async () => {
    const sansAffichage = { ...env };
    delete sansAffichage.DISPLAY;
    delete sansAffichage.WAYLAND_DISPLAY;
    wine('reg', 'add', CLE_EDGE, '/ve', '/d', temoinVersion(100), '/f');
    try {
      for (const f of ['arguments.txt', 'lancements.txt']) rmSync(join(racine, f), { force: true });
      const r = spawnSync(lancer, [prefixe, exe], { env: sansAffichage, encoding: 'utf8', timeout: 60_000 });
      assert.equal(r.status, 1, r.stderr);
      assert.match(r.stderr, /Microsoft Edge 109 ou plus récent ; ce poste a Microsoft Edge 100\.0\.0\.0[\s\S]*Installez la dernière version de Microsoft Edge/);
      assert.equal(lancements(), 0);
      wine('reg', 'add', CLE_EDGE, '/ve', '/d', temoinVersion(120), '/f');
      courant = await demarrer([], REMISE);
      verifierArgumentsNavigateur(courant.args, origine);
      enfant = noteDuTemoin('pid.txt');
      const hote = noteDuTemoin('hote.txt');
      assert.equal(outilProcessus(prefixe, 'tuer', String(hote)), 0);
      processusFini(enfant);
      finWindows(hote, courant.hote);
    } finally {
      wine('reg', 'delete', CLE_EDGE, '/f');
    }
  });

  await etape("sans --navigateur, le navigateur de la clé App Paths (Edge) est lancé ; page fermée, l'hôte l'arrête", async () => {
    wine('reg', 'add', CLE_EDGE, '/ve', '/d', temoin, '/f');
    try {
      courant = await demarrer([]);
      verifierArgumentsNavigateur(courant.args, origine);
      assert.ok(courant.args.includes(`--user-data-dir=${PROFIL}`), courant.args.join('\n'));
      // Comme Edge resté en fond : la page se ferme, le navigateur non ; l'hôte doit l'arrêter puis s'arrêter
      // (il ne rend la main qu'une fois ce processus fini).
      const autre = await ouvrirPage(adresse(courant.args));
      await autre.close({ runBeforeUnload: false });
      assert.deepEqual(await finDansLes(courant.hote, 120_000), { code: 0, signal: null });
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
  for (const h of [courant?.hote, ...hotes2]) {
    if (h && h.exitCode === null) h.kill('SIGKILL');
  }
  // Les navigateurs témoins encore là (étape en échec) finissent avec le job de leur hôte.
  rmSync(racine, { recursive: true, force: true });
  if (existsSync(prefixe2)) spawnSync('wineserver', ['-k'], { env: { ...envWine, WINEPREFIX: prefixe2 } });
}
process.exit(suite.echecs ? 1 : 0);
