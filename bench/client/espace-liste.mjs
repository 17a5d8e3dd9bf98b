// Mesure de la liste d'un module avec 10 000 fiches, dans le vrai Chromium et un profil persistant neuf.
// Usage : (cd client && npm run build) puis `node bench/client/espace-liste.mjs [répétitions]`.
// Base de comparaison, mesurée dans la même session : getAll IndexedDB brut + tableau HTML statique de toutes les lignes.
import { createServer } from 'node:http';
import { createRequire } from 'node:module';
import { mkdtemp, readFile, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { extname, join, normalize } from 'node:path';
import { fileURLToPath } from 'node:url';

const racine = fileURLToPath(new URL('../../client/', import.meta.url));
const { chromium } = createRequire(join(racine, 'package.json'))('playwright-core');
const DIST = join(racine, 'dist');
const REPETITIONS = Number(process.argv[2] ?? 7);
const NB_FICHES = 10_000;
const TYPES = { '.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.css': 'text/css', '.svg': 'image/svg+xml', '.png': 'image/png' };

function servir() {
  const serveur = createServer(async (req, res) => {
    const chemin = decodeURIComponent(new URL(req.url ?? '/', 'http://x').pathname);
    let fichier = normalize(join(DIST, chemin));
    if (!fichier.startsWith(DIST) || chemin.endsWith('/')) fichier = join(DIST, 'index.html');
    let contenu;
    try {
      contenu = await readFile(fichier);
    } catch {
      fichier = join(DIST, 'index.html');
      contenu = await readFile(fichier);
    }
    res.writeHead(200, { 'Content-Type': TYPES[extname(fichier)] ?? 'application/octet-stream' });
    res.end(contenu);
  });
  return new Promise((ok) => serveur.listen(0, '127.0.0.1', () => ok(serveur)));
}

const mediane = (v) => {
  const t = [...v].sort((a, b) => a - b);
  return t.length % 2 ? t[(t.length - 1) / 2] : (t[t.length / 2 - 1] + t[t.length / 2]) / 2;
};

// Dans la page : attendre que la condition soit vraie, puis la peinture de l'image suivante.
const OUTILS_PAGE = `
  window.__attendre = (condition) => new Promise((ok) => {
    const tour = () => (condition() ? requestAnimationFrame(() => setTimeout(ok, 0)) : requestAnimationFrame(tour));
    tour();
  });
  window.__saisir = (el, valeur) => {
    const proto = el instanceof HTMLSelectElement ? HTMLSelectElement.prototype : HTMLInputElement.prototype;
    Object.getOwnPropertyDescriptor(proto, 'value').set.call(el, valeur);
    el.dispatchEvent(new Event(el instanceof HTMLSelectElement ? 'change' : 'input', { bubbles: true }));
  };
`;

async function main() {
  const serveur = await servir();
  const url = `http://127.0.0.1:${serveur.address().port}/`;
  const profil = await mkdtemp(join(tmpdir(), 'kaloma-bench-'));
  const contexte = await chromium.launchPersistentContext(profil, {
    executablePath: process.env.KALOMA_CHROMIUM ?? '/usr/lib/chromium/chromium',
    headless: true,
    args: ['--no-sandbox', '--disable-gpu', '--no-first-run', '--disable-dev-shm-usage', '--enable-precise-memory-info'],
    viewport: { width: 1440, height: 900 },
    locale: 'fr-FR',
  });
  const page = contexte.pages()[0] ?? (await contexte.newPage());
  page.on('crash', () => console.error('La page a planté.'));
  page.on('pageerror', (e) => console.error('Erreur de page :', e.message));
  try {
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

    // 10 000 fiches du module 1, écrites directement dans la table (comme après un long usage).
    await page.evaluate(async (n) => {
      const statuts = ['Suivi prénatal actif', 'Sous ARV stabilisée', 'À relancer', 'Accouchée — Suivi postnatal', 'Transférée'];
      const centres = ['CSI Maternité Makelekele', 'CSI Maternité Talangaï', 'CSI Maternité Poto-Poto', 'Hôpital de base de Bacongo'];
      const base = await new Promise((ok, ko) => {
        const r = indexedDB.open('kaloma_com_kaloma_ptme');
        r.onsuccess = () => ok(r.result);
        r.onerror = () => ko(r.error);
      });
      const tx = base.transaction('dossiers_meres_ptme', 'readwrite');
      const table = tx.objectStore('dossiers_meres_ptme');
      for (let i = 0; i < n; i++) {
        const j = String((i % 28) + 1).padStart(2, '0');
        const m = String((i % 12) + 1).padStart(2, '0');
        const q = i % 9;
        const p = (i % 5) * 500;
        const instant = new Date(Date.UTC(2025, 0, 1) + i * 60000).toISOString();
        table.put({
          id: crypto.randomUUID(),
          op_uuid: crypto.randomUUID(),
          version_enregistrement: 1 + (i % 3),
          cree_le: instant,
          modifie_le: instant,
          est_exemple: false,
          est_formation: false,
          code_patiente: `DOS-2026-${String(i).padStart(4, '0')}`,
          date_inclusion: `${j}/${m}/${2024 + (i % 3)}`,
          terme_prevu: `${j}/${m}/2026`,
          identifiant_anonymise: `Patiente ${String.fromCharCode(65 + (i % 26))}.${String.fromCharCode(65 + ((i * 7) % 26))}. (${18 + (i % 25)} ans)`,
          centre_suivi: centres[i % centres.length],
          stade_clinique: 'Stade 1 — Asymptomatique',
          quantite: q,
          prix_unitaire: p,
          montant_total: q * p,
          montant_verse: 0,
          reste_a_payer: q * p,
          statut: statuts[i % statuts.length],
          observations: i % 4 === 0 ? 'Charge virale indétectable contrôlée, partenaire informé.' : 'Enceinte, suivi régulier en CPN.',
        });
      }
      await new Promise((ok, ko) => {
        tx.oncomplete = ok;
        tx.onerror = () => ko(tx.error);
      });
      base.close();
    }, NB_FICHES);
    await page.reload();
    await page.getByRole('heading', { name: /^Tableau de bord — / }).waitFor();
    await page.evaluate(OUTILS_PAGE);

    const mesures = { base: [], ouverture: [], frappe: [], tri: [], filtre: [] };
    const bouton = '.kaloma-acces-module';
    for (let k = 0; k < REPETITIONS; k++) {
      // Base : getAll brut + tableau HTML statique de toutes les lignes.
      mesures.base.push(
        await page.evaluate(async () => {
          const debut = performance.now();
          const base = await new Promise((ok) => {
            const r = indexedDB.open('kaloma_com_kaloma_ptme');
            r.onsuccess = () => ok(r.result);
          });
          const fiches = await new Promise((ok) => {
            const r = base.transaction('dossiers_meres_ptme').objectStore('dossiers_meres_ptme').getAll();
            r.onsuccess = () => ok(r.result);
          });
          const cols = ['code_patiente', 'date_inclusion', 'terme_prevu', 'identifiant_anonymise', 'montant_total', 'statut'];
          const echapper = (v) => String(v ?? '').replace(/[&<>]/g, (c) => ({ '&': '&amp;', '<': '&lt;', '>': '&gt;' })[c]);
          let html = '<table><tbody>';
          for (const f of fiches) html += `<tr><td><input type="checkbox"></td>${cols.map((c) => `<td>${echapper(f[c])}</td>`).join('')}<td>Ouvrir</td></tr>`;
          const conteneur = document.createElement('div');
          conteneur.id = '__base';
          conteneur.innerHTML = html + '</tbody></table>';
          document.body.append(conteneur);
          await window.__attendre(() => true);
          const duree = performance.now() - debut;
          conteneur.remove();
          base.close();
          return duree;
        }),
      );

      // Ouverture du module depuis le tableau de bord jusqu'à la première ligne peinte.
      mesures.ouverture.push(
        await page.evaluate(async (selecteur) => {
          const debut = performance.now();
          document.querySelector(selecteur).click();
          await window.__attendre(() => document.querySelector('.kaloma-tableau-fiches tbody tr:not(.kaloma-espaceur)') && /10000 éléments/.test(document.querySelector('.kaloma-espace-compteur')?.textContent ?? ''));
          return performance.now() - debut;
        }, bouton),
      );

      // Une frappe dans la recherche : un caractère ajouté à un texte vide (toutes les fiches restent), puis
      // un caractère qui resserre « patiente b » en « patiente b. », puis le retour au texte vide.
      // React applique une saisie de façon synchrone : l'image suivante montre déjà la liste à jour.
      for (const [avant, apres] of [['', 'e'], ['patiente b', 'patiente b.'], ['e', '']]) {
        mesures.frappe.push(
          await page.evaluate(
            async ([a, v]) => {
              const champ = document.querySelector('input[type=search]');
              if (champ.value !== a) {
                window.__saisir(champ, a);
                await window.__attendre(() => true);
              }
              const debut = performance.now();
              window.__saisir(champ, v);
              await window.__attendre(() => true);
              return performance.now() - debut;
            },
            [avant, apres],
          ),
        );
      }

      // Un clic de tri sur une colonne texte (croissant puis décroissant).
      for (let t = 0; t < 2; t++) {
        mesures.tri.push(
          await page.evaluate(async () => {
            const entete = [...document.querySelectorAll('.kaloma-entete-tri')].find((b) => b.textContent.startsWith('Initiales'));
            const avant = entete.textContent;
            const debut = performance.now();
            entete.click();
            await window.__attendre(() => entete.textContent !== avant);
            return performance.now() - debut;
          }),
        );
      }

      // Un changement du filtre de statut (vers une option, puis retour à « Tous »).
      for (const valeur of ['Transférée', 'TOUS']) {
        mesures.filtre.push(
          await page.evaluate(async (v) => {
            const filtre = document.querySelector('select[aria-label="Filtrer par statut"]');
            const avant = document.querySelector('.kaloma-espace-compteur').textContent;
            const debut = performance.now();
            window.__saisir(filtre, v);
            await window.__attendre(() => document.querySelector('.kaloma-espace-compteur').textContent !== avant);
            return performance.now() - debut;
          }, valeur),
        );
      }

      // Retour au tableau de bord pour la prochaine ouverture.
      await page.getByRole('navigation', { name: 'Navigation principale' }).getByRole('button', { name: /Accueil/ }).first().click();
      await page.getByRole('heading', { name: /^Tableau de bord — / }).waitFor();
    }

    // Mémoire avec le module ouvert, après un ramasse-miettes.
    await page.locator(bouton).first().click();
    await page.locator('.kaloma-tableau-fiches tbody tr:not(.kaloma-espaceur)').first().waitFor();
    const cdp = await contexte.newCDPSession(page);
    await cdp.send('HeapProfiler.collectGarbage');
    const { usedSize } = await cdp.send('Runtime.getHeapUsage');

    const r = (v) => Math.round(v * 10) / 10;
    const resultat = {
      fiches: NB_FICHES,
      repetitions: REPETITIONS,
      mediane_ms: {
        base_getAll_tableau_statique: r(mediane(mesures.base)),
        ouverture_module: r(mediane(mesures.ouverture)),
        frappe_recherche: r(mediane(mesures.frappe)),
        clic_tri: r(mediane(mesures.tri)),
        changement_filtre: r(mediane(mesures.filtre)),
      },
      ratio_ouverture_sur_base: r(mediane(mesures.ouverture) / mediane(mesures.base) * 100) / 100,
      tas_js_mo: r(usedSize / 1024 / 1024),
      brut_ms: Object.fromEntries(Object.entries(mesures).map(([k, v]) => [k, v.map(r)])),
    };
    console.log(JSON.stringify(resultat, null, 2));
  } finally {
    await contexte.close();
    await rm(profil, { recursive: true, force: true });
    serveur.close();
  }
}

main().catch((e) => {
  console.error(e);
  process.exit(1);
});
