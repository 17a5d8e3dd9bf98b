// Le programme installé comme sur un poste réel, sous Wine : exe dans « C:\users\Élodie\AppData\Local\Programs\
// KALOMA PTME\ », dossier Documents déplacé dans OneDrive (Known Folder Move) et variable OneDrive posée.
// Le Chromium de Debian mène la page de l'exe : le panneau du partage explique le pare-feu et son bouton lance
// les commandes netsh (un netsh témoin les note) ; un PDF enregistré va dans les Documents sous OneDrive, et
// l'avis OneDrive n'est donné qu'une fois ; Paramètres montre le dossier et l'avis.
// Lancé par tests/windows/suite.sh (préfixe Wine et wineserver déjà prêts), après la fenêtre navigateur.
import assert from 'node:assert/strict';
import { spawn, spawnSync } from 'node:child_process';
import { chmodSync, copyFileSync, existsSync, mkdirSync, mkdtempSync, readFileSync, realpathSync, rmSync, writeFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { parcours } from '../hote_fenetre/parcours.mjs';
import { portLibre } from '../hote_fenetre/webdriver.mjs';
import { attendreQue, ficheEtPdf, finDansLes, miseEnRoute, session, suiteEtapes } from '../hote_navigateur/etapes.mjs';

const ici = dirname(fileURLToPath(import.meta.url));
const depot = resolve(ici, '../..');
const { chromium } = createRequire(join(depot, 'client/package.json'))('playwright-core');
const dossierBuild = process.env.KALOMA_BUILD_WINDOWS_DIR ?? join(depot, 'build-windows');
const prefixe = join(dossierBuild, 'wine-prefixe');
const lancer = join(depot, 'tests/windows/lancer-sous-wine.sh');
const enWindows = (chemin) => `Z:${chemin.replaceAll('/', '\\')}`;
const temoin = enWindows(join(dossierBuild, 'tests/windows/navigateur_temoin.exe'));
const netsh = enWindows(join(dossierBuild, 'tests/windows/netsh_temoin.exe'));
const envWine = { ...process.env, WINEPREFIX: prefixe, WINEDEBUG: '-all', USER: 'Élodie' };
const wine = (...args) => spawnSync(lancer, [prefixe, ...args], { env: envWine, encoding: 'utf8', timeout: 60_000 });

const profil = join(prefixe, 'drive_c/users/Élodie');
const PROGRAMME = 'C:\\users\\Élodie\\AppData\\Local\\Programs\\KALOMA PTME\\kaloma-ptme.exe';
const installe = join(profil, 'AppData/Local/Programs/KALOMA PTME');
const onedrive = join(profil, 'OneDrive');
const DOCUMENTS_ONEDRIVE = 'c:\\users\\élodie\\onedrive\\documents\\kaloma ptme\\';
const CLE_DOSSIERS = 'HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders';
const AVIS = 'Ce dossier est synchronisé par OneDrive';

const racine = mkdtempSync(join(tmpdir(), 'kaloma-wine-poste-'));
const bin = join(racine, 'bin');
mkdirSync(bin);
writeFileSync(join(bin, 'xdg-open'), '#!/bin/sh\nexit 0\n');
chmodSync(join(bin, 'xdg-open'), 0o755);
const journal = join(racine, 'netsh.txt');
const portPage = await portLibre();
const env = {
  ...envWine,
  PATH: `${bin}:${process.env.PATH}`,
  KALOMA_PORT_FENETRE: String(portPage),
  KALOMA_TEMOIN: enWindows(racine),
  KALOMA_NETSH: netsh,
  KALOMA_NETSH_JOURNAL: enWindows(journal),
  OneDrive: 'C:\\users\\Élodie\\OneDrive',
};

// Valeur « Personal » d'avant le test : rendue telle quelle à la fin (le préfixe sert aux autres tests).
const avant = wine('reg', 'query', CLE_DOSSIERS, '/v', 'Personal').stdout?.match(/Personal\s+REG_\w+\s+(.*?)\r?$/m)?.[1] ?? null;

const suite = suiteEtapes();
const { etape } = suite;
let hote = null;
let navigateur = null;
try {
  mkdirSync(installe, { recursive: true });
  copyFileSync(join(dossierBuild, 'kaloma-ptme.exe'), join(installe, 'kaloma-ptme.exe'));
  mkdirSync(join(onedrive, 'Documents'), { recursive: true });
  assert.equal(wine('reg', 'add', CLE_DOSSIERS, '/v', 'Personal', '/t', 'REG_EXPAND_SZ', '/d', '%USERPROFILE%\\OneDrive\\Documents', '/f').status, 0);

  let page = null;
  let u = null;
  await etape("l'exe installé chez Élodie démarre ; Chromium ouvre sa page et le propriétaire est créé", async () => {
    hote = spawn(lancer, [prefixe, PROGRAMME, '--navigateur', temoin], { env, stdio: ['ignore', 'inherit', 'inherit'] });
    hote.fin = new Promise((ok) => hote.once('exit', (code, signal) => ok({ code, signal })));
    const args = await attendreQue('les arguments du navigateur témoin', () => {
      if (hote.exitCode !== null) throw new Error(`l'hôte s'est arrêté au démarrage (code ${hote.exitCode})`);
      const f = join(racine, 'arguments.txt');
      const texte = existsSync(f) ? readFileSync(f, 'utf8') : '';
      return texte.endsWith('\n') && texte.trim().split('\n');
    }, 120_000);
    navigateur = await chromium.launch({ executablePath: process.env.KALOMA_CHROMIUM ?? '/usr/bin/chromium', args: ['--no-sandbox', '--disable-gpu', '--disable-dev-shm-usage'] });
    page = await navigateur.newPage({ viewport: { width: 1200, height: 800 } });
    await page.goto(args.find((a) => a.startsWith('--app=')).slice('--app='.length));
    await page.waitForFunction(() => typeof window.__KALOMA_INVOKE__ === 'function', null, { timeout: 60_000 });
    u = parcours(session(page));
    await miseEnRoute(u);
  });

  await etape("panneau du partage : l'état du pare-feu expliqué en français et le bouton d'autorisation", async () => {
    await u.cliquer('Équipe');
    await u.attendreTexte('Partage Wi-Fi local multi-appareils');
    const encart = page.getByRole('group', { name: 'Pare-feu de Windows' });
    await encart.waitFor({ timeout: 60_000 });
    const texte = await encart.innerText();
    // Wine ne tient pas de vraies règles : l'état est illisible ou non autorisé, jamais « autorisé » en silence.
    assert.match(texte, /n'a pas pu être lu sur ce poste|Les téléphones ne pourront pas joindre ce PC/, texte);
    assert.match(texte, /Ce réseau est classé|Windows n'a pas pu dire comment ce réseau est classé/, texte);
    await encart.getByRole('button', { name: 'Autoriser KALOMA PTME dans le pare-feu' }).waitFor();
    if (process.env.KALOMA_CAPTURE_PARE_FEU) {
      await encart.scrollIntoViewIfNeeded();
      await page.screenshot({ path: process.env.KALOMA_CAPTURE_PARE_FEU });
    }
  });

  await etape('le bouton lance, avec élévation, les commandes netsh exactes pour le chemin accentué', async () => {
    await u.cliquer('Autoriser KALOMA PTME dans le pare-feu');
    await u.attendreTexte(/Règle du pare-feu ajoutée pour les réseaux privés \(port 47820\)|Pare-feu : KALOMA PTME est autorisé|Règle ajoutée pour les réseaux privés/, 60_000);
    const programme = `program="${PROGRAMME}"`;
    assert.deepEqual(readFileSync(journal, 'utf8').split('\n').filter(Boolean), [
      'advfirewall firewall delete rule name="KALOMA PTME (partage Wi-Fi)"',
      `advfirewall firewall delete rule name=all dir=in ${programme}`,
      `advfirewall firewall add rule name="KALOMA PTME (partage Wi-Fi)" dir=in action=allow ${programme} protocol=TCP localport=47820 profile=private`,
    ]);
  });

  await etape('« réseaux publics » cochés : avertissement, puis profil privé et public', async () => {
    rmSync(journal, { force: true });
    await page.getByLabel('Autoriser aussi sur les réseaux publics').check();
    await u.attendreTexte(/Déconseillé : sur un réseau public/);
    await u.cliquer('Autoriser KALOMA PTME dans le pare-feu');
    await u.attendreTexte(/les réseaux privés et publics/, 60_000);
    assert.match(readFileSync(journal, 'utf8').trim().split('\n').at(-1), / localport=47820 profile=private,public$/);
  });

  let premier = '';
  await etape("un PDF va dans les Documents sous OneDrive, avec l'avis OneDrive", async () => {
    await u.cliquer('Accueil');
    await u.attendreTexte(/Tableau de bord — /);
    premier = await ficheEtPdf(u, page);
    assert.ok(premier.toLowerCase().startsWith(DOCUMENTS_ONEDRIVE), premier);
    const linux = spawnSync('winepath', ['-u', premier], { env: envWine, encoding: 'utf8' }).stdout.trim();
    assert.ok(realpathSync(linux).startsWith(realpathSync(join(onedrive, 'Documents'))), linux);
    assert.equal(readFileSync(linux).subarray(0, 5).toString('latin1'), '%PDF-');
    await u.attendreTexte(AVIS);
    if (process.env.KALOMA_CAPTURE_ONEDRIVE) await page.screenshot({ path: process.env.KALOMA_CAPTURE_ONEDRIVE });
  });

  await etape("un second PDF dans la même session : plus d'avis OneDrive", async () => {
    const nomPremier = premier.split('\\').at(-1);
    await u.cliquer('Exporter PDF');
    // Le nom porte l'heure en millisecondes : le second message se reconnaît à son autre nom de fichier.
    await attendreQue('le message du second PDF', async () => {
      const m = (await page.innerText('body')).match(/Fichier enregistré dans : [^\n]*module1-portrait-\d+\.pdf/);
      return m && !m[0].includes(nomPremier);
    });
    assert.ok(!(await page.innerText('body')).includes(AVIS), 'avis OneDrive répété');
  });

  await etape('Paramètres : le dossier des documents sous OneDrive et son avis', async () => {
    await u.cliquer('Paramètres');
    const carte = page.locator('#parametres-dossier-documents');
    await carte.getByText(/Dossier actuel : C:\\users\\Élodie\\OneDrive\\Documents\\KALOMA PTME/i).waitFor({ timeout: 30_000 });
    assert.match(await carte.innerText(), /synchronisé par OneDrive/);
    if (process.env.KALOMA_CAPTURE_PARAMETRES) {
      await carte.scrollIntoViewIfNeeded();
      await page.screenshot({ path: process.env.KALOMA_CAPTURE_PARAMETRES });
    }
  });
} catch (e) {
  suite.echecs++;
  console.log(`ÉCHEC ${e.stack ?? e}`);
} finally {
  await navigateur?.close();
  if (hote && hote.exitCode === null) {
    writeFileSync(join(racine, 'arret'), '');
    await finDansLes(hote, 30_000).catch(() => hote.kill('SIGKILL'));
  }
  if (avant === null) wine('reg', 'delete', CLE_DOSSIERS, '/v', 'Personal', '/f');
  else wine('reg', 'add', CLE_DOSSIERS, '/v', 'Personal', '/t', 'REG_EXPAND_SZ', '/d', avant, '/f');
  rmSync(installe, { recursive: true, force: true });
  rmSync(onedrive, { recursive: true, force: true });
  rmSync(racine, { recursive: true, force: true });
}
process.exit(suite.echecs ? 1 : 0);
