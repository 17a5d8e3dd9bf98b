// Outils communs des bancs du client : la page construite servie sur la boucle locale, Chromium réel, profil neuf.
import { createServer } from 'node:http';
import { createRequire } from 'node:module';
import { mkdtemp, readFile, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { extname, join, normalize } from 'node:path';
import { fileURLToPath } from 'node:url';

export const RACINE_CLIENT = fileURLToPath(new URL('../../client/', import.meta.url));
const { chromium } = createRequire(join(RACINE_CLIENT, 'package.json'))('playwright-core');
const DIST = process.env.KALOMA_DIST ?? join(RACINE_CLIENT, 'dist');
const TYPES = { '.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.css': 'text/css', '.svg': 'image/svg+xml', '.png': 'image/png' };

/** Sert un dossier construit (par défaut client/dist) sur la boucle locale ; un chemin inconnu reçoit index.html. */
export function servirDist(dossier = DIST) {
  const serveur = createServer(async (req, res) => {
    const chemin = decodeURIComponent(new URL(req.url ?? '/', 'http://x').pathname);
    let fichier = normalize(join(dossier, chemin));
    if (!fichier.startsWith(dossier) || chemin.endsWith('/')) fichier = join(dossier, 'index.html');
    let contenu;
    try {
      contenu = await readFile(fichier);
    } catch {
      fichier = join(dossier, 'index.html');
      contenu = await readFile(fichier);
    }
    res.writeHead(200, { 'Content-Type': TYPES[extname(fichier)] ?? 'application/octet-stream' });
    res.end(contenu);
  });
  return new Promise((ok) => serveur.listen(0, '127.0.0.1', () => ok(serveur)));
}

export const mediane = (v) => {
  const t = [...v].sort((a, b) => a - b);
  return t.length % 2 ? t[(t.length - 1) / 2] : (t[t.length / 2 - 1] + t[t.length / 2]) / 2;
};

export const arrondi = (v) => Math.round(v * 10) / 10;

/** Chromium avec un profil neuf ; `fermer` efface le profil. */
export async function ouvrirNavigateur(viewport = { width: 1440, height: 900 }) {
  const serveur = await servirDist();
  const url = `http://127.0.0.1:${serveur.address().port}/`;
  const profil = await mkdtemp(join(tmpdir(), 'kaloma-bench-'));
  const contexte = await chromium.launchPersistentContext(profil, {
    executablePath: process.env.KALOMA_CHROMIUM ?? '/usr/lib/chromium/chromium',
    headless: true,
    args: ['--no-sandbox', '--disable-gpu', '--no-first-run', '--disable-dev-shm-usage', '--enable-precise-memory-info'],
    viewport,
    locale: 'fr-FR',
  });
  const page = contexte.pages()[0] ?? (await contexte.newPage());
  page.on('crash', () => console.error('La page a planté.'));
  page.on('pageerror', (e) => console.error('Erreur de page :', e.message));
  return {
    url,
    contexte,
    page,
    async fermer() {
      await contexte.close();
      await rm(profil, { recursive: true, force: true });
      serveur.close();
    },
  };
}

/** Ouvre la page et crée le compte propriétaire si la base est neuve. */
export async function entrerCommeProprietaire(page, url) {
  await page.goto(url);
  const accueil = page.getByRole('heading', { name: /^Tableau de bord — / });
  const identifiant = page.getByLabel('Identifiant du Propriétaire *');
  await Promise.race([accueil.waitFor(), identifiant.waitFor()]);
  if (await identifiant.count()) {
    await identifiant.fill('bench');
    await page.getByLabel('Code PIN personnel (6 chiffres) *').fill('123456');
    await page.getByRole('button', { name: 'Créer le compte et démarrer' }).click();
  }
  await accueil.waitFor();
}

/** Tâches longues du fil principal, relevées par la page elle-même. */
export const OBSERVER_TACHES_LONGUES = `
  window.__taches = [];
  new PerformanceObserver((l) => { for (const e of l.getEntries()) window.__taches.push(e.duration); }).observe({ type: 'longtask', buffered: false });
`;

export async function tasUtilise(contexte, page) {
  const cdp = await contexte.newCDPSession(page);
  await cdp.send('HeapProfiler.collectGarbage');
  const { usedSize } = await cdp.send('Runtime.getHeapUsage');
  return arrondi(usedSize / 1024 / 1024);
}

// Dans la page : attendre que la condition soit vraie, puis la peinture de l'image suivante ; saisir comme au clavier.
export const OUTILS_PAGE = `
  window.__attendre = (condition) => new Promise((ok) => {
    const tour = () => (condition() ? requestAnimationFrame(() => setTimeout(ok, 0)) : requestAnimationFrame(tour));
    tour();
  });
  // La liste annonce une réponse encore en calcul par aria-busy : une mesure attend la réponse affichée.
  window.__listePrete = () => !document.querySelector('.kaloma-vue-liste[aria-busy="true"]');
  window.__saisir = (el, valeur) => {
    const proto = el instanceof HTMLSelectElement ? HTMLSelectElement.prototype : HTMLInputElement.prototype;
    Object.getOwnPropertyDescriptor(proto, 'value').set.call(el, valeur);
    el.dispatchEvent(new Event(el instanceof HTMLSelectElement ? 'change' : 'input', { bubbles: true }));
  };
`;

/**
 * Un tour de mesures de l'espace ouvert (liste du premier module) : trois frappes dans la recherche (un caractère ajouté
 * à un texte vide, « patiente b » resserré en « patiente b. », retour au vide), deux clics de tri sur une colonne texte,
 * deux changements du filtre de statut. Les durées vont dans `mesures.frappe`, `mesures.tri`, `mesures.filtre`.
 * `page.evaluate(fonction, argument)` : Playwright, ou un adaptateur WebDriver ; OUTILS_PAGE doit être installé.
 */
export async function mesurerTourEspace(page, mesures) {
  for (const [avant, apres] of [['', 'e'], ['patiente b', 'patiente b.'], ['e', '']]) {
    mesures.frappe.push(
      await page.evaluate(async ([a, v]) => {
        const champ = document.querySelector('input[type=search]');
        if (champ.value !== a) {
          window.__saisir(champ, a);
          await window.__attendre(() => true);
        }
        const debut = performance.now();
        window.__saisir(champ, v);
        await window.__attendre(window.__listePrete);
        return performance.now() - debut;
      }, [avant, apres]),
    );
  }
  for (let t = 0; t < 2; t++) {
    mesures.tri.push(
      await page.evaluate(async () => {
        const entete = [...document.querySelectorAll('.kaloma-entete-tri')].find((b) => b.textContent.startsWith('Initiales'));
        const avant = entete.textContent;
        const debut = performance.now();
        entete.click();
        await window.__attendre(() => entete.textContent !== avant && window.__listePrete());
        return performance.now() - debut;
      }),
    );
  }
  for (const valeur of ['Transférée', 'TOUS']) {
    mesures.filtre.push(
      await page.evaluate(async (v) => {
        const filtre = document.querySelector('select[aria-label="Filtrer par statut"]');
        const avant = document.querySelector('.kaloma-espace-compteur').textContent;
        const debut = performance.now();
        window.__saisir(filtre, v);
        await window.__attendre(() => document.querySelector('.kaloma-espace-compteur').textContent !== avant && window.__listePrete());
        return performance.now() - debut;
      }, valeur),
    );
  }
}
