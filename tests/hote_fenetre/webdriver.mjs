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

/**
 * Sans affichage, un test de la fenêtre échoue : une intégration continue sans Xvfb ne doit pas paraître verte.
 * Seule la variable KALOMA_IGNORER_FENETRE=1 le fait ignorer (code 77 de CTest).
 */
export function exigerAffichage(quoi) {
  if (process.env.DISPLAY) return;
  if (process.env.KALOMA_IGNORER_FENETRE === '1') {
    console.log(`Pas d'affichage : ${quoi} ignoré(s) à la demande (KALOMA_IGNORER_FENETRE=1).`);
    process.exit(77);
  }
  console.error(
    `Pas d'affichage (DISPLAY vide) : ${quoi} impossible. Lancez ./test.sh hote (affichage virtuel fourni), ` +
      'ou posez KALOMA_IGNORER_FENETRE=1 pour l\'ignorer sciemment.',
  );
  process.exit(1);
}

export async function demarrerPilote(env) {
  const port = await portLibre();
  // La sortie d'erreur du pilote porte aussi celle du programme piloté : recopiée, et gardée pour les attentes.
  const processus = spawn('WebKitWebDriver', [`--port=${port}`], { env, stdio: ['ignore', 'ignore', 'pipe'] });
  let journal = '';
  const guetteurs = new Set();
  processus.stderr.on('data', (morceau) => {
    process.stderr.write(morceau);
    journal += morceau.toString('utf8');
    for (const guetteur of guetteurs) guetteur();
  });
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
    /** Attend qu'une ligne écrite après cet appel par le pilote ou le programme contienne ce texte. */
    attendreJournal(texte, delaiMs = 30000) {
      const depart = journal.length;
      return new Promise((ok, echec) => {
        const minuteur = setTimeout(() => {
          guetteurs.delete(verifier);
          echec(new Error(`« ${texte} » absent de la sortie du programme après ${delaiMs} ms`));
        }, delaiMs);
        function verifier() {
          if (!journal.slice(depart).includes(texte)) return;
          clearTimeout(minuteur);
          guetteurs.delete(verifier);
          ok();
        }
        guetteurs.add(verifier);
      });
    },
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
