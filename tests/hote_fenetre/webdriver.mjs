// Petit client WebDriver (W3C) pour piloter la vraie fenêtre par WebKitWebDriver, sans dépendance.
import { spawn } from 'node:child_process';
import { createServer } from 'node:net';

export async function portLibre() {
  return new Promise((resolve, reject) => {
    const s = createServer();
    s.on('error', reject);
    s.listen(0, '127.0.0.1', () => {
      const { port } = s.address();
      s.close(() => resolve(port));
    });
  });
}

const attendre = (ms) => new Promise((r) => setTimeout(r, ms));

export async function demarrerPilote(env) {
  const port = await portLibre();
  const processus = spawn('WebKitWebDriver', [`--port=${port}`], { env, stdio: ['ignore', 'ignore', 'inherit'] });
  const base = `http://127.0.0.1:${port}`;
  // Machine chargée : jusqu'à 30 s pour que le pilote réponde.
  for (let i = 0; i < 300; i++) {
    try {
      const r = await fetch(`${base}/status`);
      if (r.ok) break;
    } catch {
      /* pas encore prêt */
    }
    await attendre(100);
  }
  return {
    base,
    async arreter() {
      processus.kill('SIGTERM');
      await new Promise((r) => (processus.exitCode !== null ? r() : processus.once('exit', r)));
    },
  };
}

async function requete(methode, url, corps) {
  const r = await fetch(url, {
    method: methode,
    headers: { 'Content-Type': 'application/json' },
    body: corps === undefined ? undefined : JSON.stringify(corps),
  });
  const json = await r.json();
  if (!r.ok) throw new Error(`WebDriver ${methode} ${url} : ${JSON.stringify(json.value)}`);
  return json.value;
}

// Référence d'élément W3C rendue par un script.
const CLE_ELEMENT = 'element-6066-11e4-a52e-4f735466cecf';
function idElement(element) {
  if (!element || !element[CLE_ELEMENT]) throw new Error(`élément introuvable : ${JSON.stringify(element)}`);
  return element[CLE_ELEMENT];
}

export async function ouvrirSession(pilote, binaire, nomNavigateur) {
  const valeur = await requete('POST', `${pilote.base}/session`, {
    capabilities: {
      alwaysMatch: {
        browserName: nomNavigateur,
        'webkitgtk:browserOptions': { binary: binaire, args: ['--automation'] },
      },
    },
  });
  const url = `${pilote.base}/session/${valeur.sessionId}`;
  return {
    titre: () => requete('GET', `${url}/title`),
    adresse: () => requete('GET', `${url}/url`),
    script: (source, args = []) => requete('POST', `${url}/execute/sync`, { script: source, args }),
    scriptAsync: (source, args = []) => requete('POST', `${url}/execute/async`, { script: source, args }),
    rectangle: () => requete('GET', `${url}/window/rect`),
    cliquer: (element) => requete('POST', `${url}/element/${idElement(element)}/click`, {}),
    saisir: (element, texte) => requete('POST', `${url}/element/${idElement(element)}/value`, { text: texte }),
    // Tout sélectionner puis effacer au clavier : la page reçoit de vrais événements de saisie.
    vider: (element) => requete('POST', `${url}/element/${idElement(element)}/value`, { text: '\uE009a\uE000\uE003' }),
    redimensionner: (width, height) => requete('POST', `${url}/window/rect`, { width, height }),
    fermer: () => requete('DELETE', url),
    /** Délais de la session (par exemple `{ script: 600000 }` pour un long script de la page). */
    delais: (valeurs) => requete('POST', `${url}/timeouts`, valeurs),
  };
}
