// La vraie fenêtre sous un affichage virtuel, pilotée par WebKitWebDriver : titre et taille, pont des
// commandes, schéma de l'application, garde-fous de navigation, instance unique, et persistance
// d'IndexedDB et du stockage local après fermeture puis redémarrage sur le même dossier de données.
import assert from 'node:assert/strict';
import { execFileSync, spawnSync } from 'node:child_process';
import { chmodSync, existsSync, mkdirSync, mkdtempSync, readFileSync, readdirSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { demarrerPilote, exigerAffichage, ouvrirSession } from './webdriver.mjs';

const BINAIRE = process.env.KALOMA_BINAIRE;
const CAPTURE = process.env.KALOMA_CAPTURE;
exigerAffichage('test de la fenêtre');

const attendre = (ms) => new Promise((r) => setTimeout(r, ms));
const racine = mkdtempSync(join(tmpdir(), 'kaloma-fenetre-'));
const maison = join(racine, 'maison');
const locales = join(racine, 'locales');
const appels = join(racine, 'appels');
const bin = join(racine, 'bin');
for (const d of [maison, locales, appels, bin]) mkdirSync(d, { recursive: true });
// Faux xdg-open : consigne ses arguments (séparés par NUL), un fichier par appel.
writeFileSync(join(bin, 'xdg-open'), '#!/bin/sh\nf=$(mktemp "$KALOMA_APPELS_OUVREUR/appel.XXXXXX")\nprintf \'%s\\0\' "$@" > "$f"\nmv "$f" "$f.args"\n');
chmodSync(join(bin, 'xdg-open'), 0o755);

const env = { ...process.env, HOME: maison, LOCALAPPDATA: locales, KALOMA_APPELS_OUVREUR: appels, PATH: `${bin}:${process.env.PATH}` };
delete env.USERPROFILE;
delete env.XDG_DATA_HOME;
const dossierDonnees = join(locales, 'com.kaloma.ptme');

// Appel du pont depuis la page : ['ok', valeur] ou ['erreur', message].
const INVOQUER = `const [nom, args, fin] = arguments;
window.__KALOMA_INVOKE__(nom, args).then((v) => fin(['ok', v]), (e) => fin(['erreur', e instanceof Error ? e.message : String(e)]));`;

function fenetresNommees(titre) {
  const arbre = execFileSync('xwininfo', ['-root', '-tree'], { encoding: 'utf8' });
  return arbre.split('\n').filter((l) => l.includes(`"${titre}"`));
}

async function verrouLibre() {
  for (let i = 0; i < 300; i++) {
    if (spawnSync('flock', ['-n', join(dossierDonnees, 'instance.lock'), 'true']).status === 0) return;
    await attendre(100);
  }
  throw new Error('la fenêtre ne s\'est pas fermée (verrou toujours tenu)');
}

const valeur = `persistant-${Date.now()}-${Math.random().toString(16).slice(2)}`;
const pilote = await demarrerPilote(env);
let echecs = 0;
async function etape(nom, corps) {
  try {
    await corps();
    console.log(`ok   ${nom}`);
  } catch (e) {
    echecs++;
    console.log(`ÉCHEC ${nom}\n${e.stack ?? e}`);
  }
}

try {
  let session = await ouvrirSession(pilote, BINAIRE, 'kaloma-ptme');

  await etape('fenêtre "KALOMA PTME" de 1200 × 800 sur la page de l\'application', async () => {
    const lignes = fenetresNommees('KALOMA PTME');
    assert.equal(lignes.length, 1, lignes.join('\n'));
    assert.match(lignes[0], /\b1200x800\+/);
    assert.equal(await session.adresse(), 'kaloma://localhost/index.html');
    assert.equal(await session.titre(), 'KALOMA PTME — Application hors ligne KALOMA');
    assert.deepEqual(await session.script('return [window.isSecureContext, typeof crypto.subtle.digest, typeof crypto.randomUUID]'), [true, 'function', 'function']);
  });

  await etape('le pont rend la réponse de l\'hôte, ou son refus en français', async () => {
    const cas = [
      [['ouvrir_url_externe', {}], ['erreur', 'Argument manquant : url']],
      [['ouvrir_url_externe', { url: 'HTTPS://wa.me/221' }], ['erreur', 'Lien refusé : seule l\'ouverture volontaire de WhatsApp est autorisée.']],
      [['enregistrer_fichier_local', { dossierApp: 'KALOMA PTME', nomFichier: 'a.pdf', contenuBase64: 'QUJD', ouvrirApres: 'oui' }], ['erreur', 'Argument invalide : ouvrirApres (booléen attendu)']],
      [['commande_absente', {}], ['erreur', 'Commande inconnue : commande_absente']],
      [['enregistrer_fichier_local', { dossierApp: 'KALOMA PTME', nomFichier: 'liste.csv', contenuBase64: 'bm9tO8OiZ2UK', ouvrirApres: false }], ['ok', join(maison, 'Documents', 'KALOMA PTME', 'liste.csv')]],
      [['ouvrir_url_externe', { url: 'https://wa.me/221770000000?text=Bonjour%20%C3%A0%20vous&x=a|b' }], ['ok', null]],
    ];
    for (const [[nom, args], attendu] of cas) {
      assert.deepEqual(await session.scriptAsync(INVOQUER, [nom, args]), attendu, `${nom} ${JSON.stringify(args)}`);
    }
    assert.equal(readFileSync(join(maison, 'Documents', 'KALOMA PTME', 'liste.csv'), 'utf8'), 'nom;âge\n');
    let recus = [];
    for (let i = 0; i < 150 && recus.length === 0; i++) {
      recus = readdirSync(appels).filter((f) => f.endsWith('.args'));
      await attendre(100);
    }
    assert.equal(recus.length, 1);
    assert.equal(readFileSync(join(appels, recus[0]), 'utf8'), 'https://wa.me/221770000000?text=Bonjour%20%C3%A0%20vous&x=a|b\0');
  });

  await etape('appels simultanés et gros contenu : chaque promesse reçoit sa propre réponse, octets intacts', async () => {
    const r = await session.scriptAsync(`const fin = arguments[0];
      const octets = new Uint8Array(3 * 1024 * 1024);
      for (let i = 0; i < octets.length; i++) octets[i] = (i * 31 + (i >> 8)) & 255;
      let binaire = '';
      for (let i = 0; i < octets.length; i += 0x8000) binaire += String.fromCharCode(...octets.subarray(i, i + 0x8000));
      const appels = [];
      for (let i = 0; i < 20; i++) {
        appels.push(i % 2 === 0
          ? window.__KALOMA_INVOKE__('enregistrer_fichier_local', { dossierApp: 'KALOMA PTME', nomFichier: 'n' + i + '.txt', contenuBase64: btoa(String(i)), ouvrirApres: false })
          : window.__KALOMA_INVOKE__('ouvrir_url_externe', { url: 'ftp://' + i }));
      }
      appels.push(window.__KALOMA_INVOKE__('enregistrer_fichier_local', { dossierApp: 'KALOMA PTME', nomFichier: 'gros.png', contenuBase64: btoa(binaire), ouvrirApres: false }));
      Promise.allSettled(appels).then((res) => fin(res.map((x) => x.status === 'fulfilled' ? x.value : 'refus')), (e) => fin(String(e)));`);
    const dossier = join(maison, 'Documents', 'KALOMA PTME');
    for (let i = 0; i < 20; i++) assert.equal(r[i], i % 2 === 0 ? join(dossier, `n${i}.txt`) : 'refus', `appel ${i}`);
    for (let i = 0; i < 20; i += 2) assert.equal(readFileSync(join(dossier, `n${i}.txt`), 'utf8'), String(i));
    assert.equal(r[20], join(dossier, 'gros.png'));
    const gros = readFileSync(join(dossier, 'gros.png'));
    assert.equal(gros.length, 3 * 1024 * 1024);
    for (const i of [0, 1, 255, 256, 65535, gros.length - 1]) assert.equal(gros[i], (i * 31 + (i >> 8)) & 255, `octet ${i}`);
  });

  await etape('le schéma sert la table embarquée avec la politique de sécurité', async () => {
    const r = await session.scriptAsync(`const fin = arguments[0];
      Promise.all(['./index.html', './inconnu/page', './assets/'].map((u) => fetch(u).then(async (x) => [x.status, x.headers.get('content-type'), x.headers.get('content-security-policy'), (await x.text()).includes('id="root"')])))
        .then(fin, (e) => fin(String(e)));`);
    assert.deepEqual(r[0].slice(0, 2), [200, 'text/html; charset=utf-8']);
    assert.match(r[0][2], /^default-src 'self' 'unsafe-inline' 'unsafe-eval' data: blob:; img-src 'self' data: blob:; font-src 'self' data:; connect-src 'self' .*http:\/\/127\.0\.0\.1:\* http:\/\/localhost:\*$/);
    assert.equal(r[0][3], true);
    assert.equal(r[1][3], true, 'un chemin inconnu rend index.html');
  });

  await etape('la navigation ne quitte pas l\'application', async () => {
    assert.equal(await session.script('return window.open("https://example.com/")'), null);
    // Une navigation effective remplacerait le document : le marqueur disparaîtrait. On attend le refus
    // annoncé par le programme, puis on regarde la page.
    const refus = pilote.attendreJournal('Navigation refusée : https://example.com/ailleurs');
    await session.script('window.__marqueurKaloma = 42; location.href = "https://example.com/ailleurs"');
    await refus;
    assert.equal(await session.adresse(), 'kaloma://localhost/index.html');
    assert.equal(await session.script('return window.__marqueurKaloma'), 42);
    assert.equal(await session.script('return typeof window.__KALOMA_INVOKE__'), 'function');
  });

  await etape('un téléchargement de la page va dans Documents, jamais en silence dans le dossier personnel', async () => {
    await session.script(`const a = document.createElement('a');
      a.href = URL.createObjectURL(new Blob(['contenu exporté'], { type: 'text/plain' }));
      a.download = 'export.txt'; document.body.appendChild(a); a.click(); a.remove();`);
    const cible = join(maison, 'Documents', 'KALOMA PTME', 'export.txt');
    for (let i = 0; i < 150 && !existsSync(cible); i++) await attendre(100);
    assert.equal(readFileSync(cible, 'utf8'), 'contenu exporté');
    assert.equal(existsSync(join(maison, 'export.txt')), false);
  });

  await etape('IndexedDB et stockage local écrits par la page', async () => {
    const r = await session.scriptAsync(`const [v, fin] = arguments;
      localStorage.setItem('kaloma-essai-persistance', v);
      const o = indexedDB.open('kaloma-essai-persistance', 1);
      o.onupgradeneeded = () => o.result.createObjectStore('valeurs');
      o.onerror = () => fin('ouverture : ' + o.error);
      o.onsuccess = () => { const t = o.result.transaction('valeurs', 'readwrite'); t.objectStore('valeurs').put(v, 'cle');
        t.oncomplete = () => { o.result.close(); fin('écrit'); }; t.onerror = () => fin('écriture : ' + t.error); };`, [valeur]);
    assert.equal(r, 'écrit');
  });

  await etape('une seconde instance ne s\'ouvre pas et le dit en français', async () => {
    const r = spawnSync(BINAIRE, [], { env, encoding: 'utf8', timeout: 20000 });
    assert.equal(r.status, 0, r.stderr);
    assert.match(r.stdout, /^KALOMA PTME est déjà ouvert/);
    assert.equal(fenetresNommees('KALOMA PTME').length, 1);
  });

  await etape('taille intérieure 1200 × 800, jamais moins de 360 × 560', async () => {
    assert.deepEqual(await session.script('return [innerWidth, innerHeight]'), [1200, 800]);
    await session.redimensionner(200, 200);
    assert.deepEqual(await session.script('return [innerWidth, innerHeight]'), [360, 560]);
    await session.redimensionner(1200, 800);
    assert.deepEqual(await session.script('return [innerWidth, innerHeight]'), [1200, 800]);
  });

  if (CAPTURE) {
    await session.scriptAsync('const fin = arguments[0]; requestAnimationFrame(() => requestAnimationFrame(() => fin(true)));');
    execFileSync('import', ['-window', 'root', CAPTURE]);
    console.log(`capture : ${CAPTURE}`);
  }

  await session.fermer();
  await verrouLibre();

  session = await ouvrirSession(pilote, BINAIRE, 'kaloma-ptme');
  await etape('après fermeture et redémarrage, les deux valeurs sont toujours là', async () => {
    const r = await session.scriptAsync(`const fin = arguments[0];
      const local = localStorage.getItem('kaloma-essai-persistance');
      const o = indexedDB.open('kaloma-essai-persistance', 1);
      o.onerror = () => fin(['ouverture', String(o.error)]);
      o.onsuccess = () => { const g = o.result.transaction('valeurs').objectStore('valeurs').get('cle');
        g.onsuccess = () => fin([local, g.result]); g.onerror = () => fin([local, 'lecture : ' + g.error]); };`);
    assert.deepEqual(r, [valeur, valeur]);
  });
  await session.fermer();
  await verrouLibre();
} finally {
  await pilote.arreter();
  rmSync(racine, { recursive: true, force: true });
}
if (echecs > 0) {
  console.log(`${echecs} étape(s) en échec`);
  process.exit(1);
}
console.log('fenêtre : toutes les étapes sont passées');
