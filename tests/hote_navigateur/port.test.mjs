// Port de la page choisi une fois par compte (Linux, même règle que Windows) : au premier lancement le premier
// port libre de 47800–47899 est pris et noté dans <données locales>/KALOMA/com.kaloma.ptme/port-fenetre ;
// au lancement suivant le port noté est repris ; tenu par un autre programme, l'hôte réessaie 20 s puis dit en
// français lequel le tient et s'arrête. Le « navigateur » est un script qui note ses arguments et attend.
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { chmodSync, existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { createServer } from 'node:net';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { attendreQue, finDansLes, suiteEtapes } from './etapes.mjs';

const BINAIRE = process.env.KALOMA_BINAIRE;
const racine = mkdtempSync(join(tmpdir(), 'kaloma-port-'));
const locales = join(racine, 'locales');
mkdirSync(locales);
const arguments_ = join(racine, 'arguments.txt');
const lanceur = join(racine, 'navigateur-test');
writeFileSync(lanceur, `#!/bin/sh\nprintf '%s\\n' "$@" > '${arguments_}.tmp' && mv '${arguments_}.tmp' '${arguments_}'\nexec sleep 600\n`);
chmodSync(lanceur, 0o755);
const env = { ...process.env, HOME: racine, LOCALAPPDATA: locales };
delete env.KALOMA_PORT_FENETRE;
const fichierPort = join(locales, 'KALOMA', 'com.kaloma.ptme', 'port-fenetre');

function lancer() {
  rmSync(arguments_, { force: true });
  const hote = spawn(BINAIRE, ['--navigateur', lanceur], { env, stdio: ['ignore', 'pipe', 'pipe'] });
  hote.erreurs = '';
  hote.stderr.on('data', (m) => (hote.erreurs += m));
  hote.fin = new Promise((ok) => hote.once('exit', (code, signal) => ok({ code, signal })));
  return hote;
}
const portDesArguments = () => {
  const texte = existsSync(arguments_) ? readFileSync(arguments_, 'utf8') : '';
  const lu = /--app=http:\/\/127\.0\.0\.1:(\d+)\//.exec(texte);
  return lu && Number(lu[1]);
};

const suite = suiteEtapes();
const { etape } = suite;
let hote = null;
let port = 0;
try {
  await etape('premier lancement : premier port libre de la plage, noté pour le compte', async () => {
    hote = lancer();
    port = await attendreQue('les arguments du navigateur', () => {
      if (hote.exitCode !== null) throw new Error(`hôte arrêté : ${hote.erreurs}`);
      return portDesArguments();
    });
    assert.ok(port >= 47800 && port <= 47899, String(port));
    assert.equal(readFileSync(fichierPort, 'utf8'), `${port}\n`);
    hote.kill('SIGTERM');
    assert.deepEqual(await finDansLes(hote, 60_000), { code: 0, signal: null });
  });

  await etape('port noté tenu par un autre programme : 20 s de nouvelles tentatives, puis le programme nommé en français', async () => {
    const occupant = createServer();
    await new Promise((ok, ko) => occupant.once('error', ko).listen(port, '127.0.0.1', ok));
    try {
      const debut = Date.now();
      hote = lancer();
      const fin = await finDansLes(hote, 120_000);
      assert.deepEqual(fin, { code: 1, signal: null }, hote.erreurs);
      assert.ok(Date.now() - debut >= 20_000, `abandon après ${Date.now() - debut} ms`);
      assert.ok(
        hote.erreurs.includes(`le port 127.0.0.1:${port} de la fenêtre est occupé par « node » (processus ${process.pid}). Fermez ce programme, puis relancez KALOMA PTME.`),
        hote.erreurs,
      );
      assert.equal(portDesArguments(), null, 'un navigateur a été lancé');
    } finally {
      await new Promise((ok) => occupant.close(ok));
    }
  });

  await etape('port libéré : le lancement suivant reprend le port noté', async () => {
    hote = lancer();
    assert.equal(await attendreQue('les arguments du navigateur', () => portDesArguments()), port);
    hote.kill('SIGTERM');
    assert.deepEqual(await finDansLes(hote, 60_000), { code: 0, signal: null });
  });
} catch (e) {
  suite.echecs++;
  console.log(`ÉCHEC ${e.stack ?? e}`);
} finally {
  if (hote && hote.exitCode === null) hote.kill('SIGKILL');
  rmSync(racine, { recursive: true, force: true });
}
process.exit(suite.echecs ? 1 : 0);
