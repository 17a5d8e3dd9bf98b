// Banc du partage sur le réseau local côté poste maître : temps du fil principal d'un cycle d'échange (toutes les 2 s)
// sans rien à tirer et avec une modification tirée, et frappe / tri / filtre de l'espace pendant le partage,
// contre le même passage partage arrêté. 10 000 fiches réparties sur les cinq modules (6 000 dans le premier).
// Pont : le vrai hôte en console sans fenêtre (build/kaloma-ptme --headless) ; la page lui parle par un relais HTTP sur la
// boucle locale (appel sérialisé en texte dans la page, transport hors du fil principal), ou par la liaison CDP (KALOMA_BANC_PONT=cdp).
// Usage : (cd client && npm run build) && ./scripts/construire.sh && node bench/client/partage.mjs [fenêtres]
import { spawn } from 'node:child_process';
import { pbkdf2Sync, randomBytes, randomUUID } from 'node:crypto';
import { mkdtemp, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { createInterface } from 'node:readline';
import { createServer } from 'node:http';
import { fileURLToPath } from 'node:url';
import { arrondi, entrerCommeProprietaire, mediane, ouvrirNavigateur } from './outils.mjs';

const FENETRES = Number(process.argv[2] ?? 6);
// « relais » (défaut) : appel sérialisé puis transporté hors du fil principal ; « cdp » : liaison CDP de Playwright (sérialisation lourde).
const PONT = process.env.KALOMA_BANC_PONT ?? 'relais';
const BINAIRE = process.env.KALOMA_BINAIRE ?? fileURLToPath(new URL('../../build/kaloma-ptme', import.meta.url));
const REPARTITION = { dossiers_meres_ptme: 6000, suivi_arv_grossesse: 1000, accouchement_prophylaxie: 1000, depistage_pcr_nourrisson: 1000, observance_visites_communaute: 1000 };

async function lancerHote() {
  const dossier = await mkdtemp(join(tmpdir(), 'kaloma-bench-hote-'));
  const p = spawn(BINAIRE, ['--headless'], { env: { ...process.env, HOME: dossier, LOCALAPPDATA: join(dossier, 'l') }, stdio: 'pipe' });
  const attentes = [];
  createInterface({ input: p.stdout }).on('line', (l) => attentes.shift()?.(l));
  let file = Promise.resolve();
  const appeler = (commande, args) => {
    const tour = file.then(
      () =>
        new Promise((ok, ko) => {
          attentes.push((l) => {
            const r = JSON.parse(l);
            r.ok ? ok(r.resultat) : ko(new Error(r.erreur));
          });
          p.stdin.write(`${JSON.stringify({ commande, arguments: args })}\n`);
        }),
    );
    file = tour.then(() => undefined, () => undefined);
    return tour;
  };
  return { appeler, fermer: async () => (p.stdin.end(), await new Promise((ok) => p.once('exit', ok)), await rm(dossier, { recursive: true, force: true })) };
}

/** Somme des tâches du fil principal du rendu (trace Chromium), par fenêtre de `dureeMs`. */
async function tempsFilPrincipal(navigateur, page, dureeMs, pendant = async () => undefined) {
  await navigateur.startTracing(page, { categories: ['toplevel', 'disabled-by-default-devtools.timeline'] });
  const debut = Date.now();
  await pendant();
  await page.waitForTimeout(Math.max(0, dureeMs - (Date.now() - debut)));
  const trace = JSON.parse((await navigateur.stopTracing()).toString()).traceEvents;
  const principal = new Set(trace.filter((e) => e.name === 'thread_name' && e.args?.name === 'CrRendererMain').map((e) => `${e.pid}:${e.tid}`));
  let us = 0;
  let plusLongue = 0;
  for (const e of trace) {
    if (e.ph === 'X' && e.name === 'RunTask' && principal.has(`${e.pid}:${e.tid}`)) {
      us += e.dur ?? 0;
      plusLongue = Math.max(plusLongue, e.dur ?? 0);
    }
  }
  return { totalMs: us / 1000, plusLongueMs: plusLongue / 1000 };
}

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

async function mesurerEspace(page) {
  const r = { frappe: [], tri: [], filtre: [] };
  for (let k = 0; k < 3; k++) {
    for (const [avant, apres] of [['', 'e'], ['patiente b', 'patiente b.'], ['e', '']]) {
      r.frappe.push(
        await page.evaluate(async ([a, v]) => {
          const champ = document.querySelector('input[type=search]');
          if (champ.value !== a) {
            window.__saisir(champ, a);
            await window.__attendre(() => true);
          }
          const debut = performance.now();
          window.__saisir(champ, v);
          await window.__attendre(() => true);
          return performance.now() - debut;
        }, [avant, apres]),
      );
    }
    for (let t = 0; t < 2; t++) {
      r.tri.push(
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
    for (const valeur of ['Transférée', 'TOUS']) {
      r.filtre.push(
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
  }
  return { frappe: arrondi(mediane(r.frappe)), tri: arrondi(mediane(r.tri)), filtre: arrondi(mediane(r.filtre)), frappeMax: arrondi(Math.max(...r.frappe)) };
}

async function main() {
  const hote = await lancerHote();
  const nav = await ouvrirNavigateur();
  const { page, contexte, url } = nav;
  const navigateur = contexte.browser() ?? { startTracing: (...a) => page.context().browser().startTracing(...a) };
  let octetsPousses = [];
  const appelerHote = (commande, args) => {
    if (commande === 'maj_snapshot_wifi' || commande === 'demarrer_serveur_wifi') octetsPousses.push(args.snapshotJson.length);
    const r = hote.appeler(commande, args ?? {});
    if (commande === 'tirer_mutations_wifi' && process.env.KALOMA_BANC_TRACE) r.then((t) => console.error('tirage', String(t).slice(0, 300)));
    return r;
  };
  let relais = null;
  if (PONT === 'cdp') {
    await page.exposeFunction('__KALOMA_INVOKE__', appelerHote);
  } else {
    // Relais HTTP sur la boucle locale : la page sérialise l'appel en texte et l'envoie ; le transport se fait hors
    // du fil principal, comme le message de la fenêtre vers l'hôte.
    relais = createServer((req, res) => {
      const morceaux = [];
      req.on('data', (m) => morceaux.push(m));
      req.on('end', async () => {
        const { commande, arguments: args } = JSON.parse(Buffer.concat(morceaux).toString());
        let corps;
        try {
          corps = { ok: true, resultat: await appelerHote(commande, args) };
        } catch (e) {
          corps = { ok: false, erreur: e.message };
        }
        res.writeHead(200, { 'Content-Type': 'application/json', 'Access-Control-Allow-Origin': '*' });
        res.end(JSON.stringify(corps));
      });
    });
    await new Promise((ok) => relais.listen(0, '127.0.0.1', ok));
    await contexte.addInitScript((adresse) => {
      window.__KALOMA_INVOKE__ = async (commande, args) => {
        const r = await (await fetch(adresse, { method: 'POST', headers: { 'Content-Type': 'text/plain' }, body: JSON.stringify({ commande, arguments: args }) })).json();
        if (!r.ok) throw new Error(r.erreur);
        return r.resultat;
      };
    }, `http://127.0.0.1:${relais.address().port}/`);
  }
  try {
    await entrerCommeProprietaire(page, url);
    await page.evaluate(async (repartition) => {
      const base = await new Promise((ok) => {
        const r = indexedDB.open('kaloma_com_kaloma_ptme');
        r.onsuccess = () => ok(r.result);
      });
      const statuts = ['Suivi prénatal actif', 'Sous ARV stabilisée', 'À relancer', 'Accouchée — Suivi postnatal', 'Transférée'];
      for (const [table, n] of Object.entries(repartition)) {
        const tx = base.transaction(table, 'readwrite');
        const store = tx.objectStore(table);
        for (let i = 0; i < n; i++) {
          const instant = new Date(Date.UTC(2025, 0, 1) + i * 60000).toISOString();
          store.put({
            id: crypto.randomUUID(), op_uuid: crypto.randomUUID(), version_enregistrement: 1, cree_le: instant, modifie_le: instant,
            est_exemple: false, est_formation: i % 50 === 0,
            code_patiente: `DOS-2026-${String(i).padStart(5, '0')}`, date_inclusion: `${String((i % 28) + 1).padStart(2, '0')}/0${(i % 9) + 1}/2025`,
            identifiant_anonymise: `Patiente ${String.fromCharCode(65 + (i % 26))}.${String.fromCharCode(65 + ((i * 7) % 26))}. (${18 + (i % 25)} ans)`,
            centre_suivi: 'CSI Maternité Talangaï', stade_clinique: 'Stade 1 — Asymptomatique', quantite: i % 9, prix_unitaire: 500, montant_total: (i % 9) * 500,
            statut: statuts[i % statuts.length], observations: 'Charge virale indétectable contrôlée, partenaire informé, suivi régulier en CPN.',
          });
        }
        await new Promise((ok) => (tx.oncomplete = ok));
      }
      base.close();
    }, REPARTITION);
    await page.reload();
    await page.getByRole('heading', { name: /^Tableau de bord — / }).waitFor();
    await page.evaluate(OUTILS_PAGE);
    const barre = page.locator('.kaloma-barre-laterale');
    const ouvrirModule1 = async () => {
      await page.locator('.kaloma-acces-module').first().click().catch(async () => {
        await barre.getByRole('button', { name: /Accueil/ }).click();
        await page.locator('.kaloma-acces-module').first().click();
      });
      await page.locator('.kaloma-tableau-fiches tbody tr:not(.kaloma-espaceur)').first().waitFor();
    };

    // Partage arrêté : fil principal au repos (fenêtres de 2 s) et espace.
    await ouvrirModule1();
    const reposSans = [];
    for (let k = 0; k < FENETRES; k++) reposSans.push((await tempsFilPrincipal(navigateur, page, 2000)).totalMs);
    const espaceSans = await mesurerEspace(page);

    // Collaborateur créé, partage démarré.
    await barre.getByRole('button', { name: 'Équipe' }).click();
    await page.getByLabel('Nom complet *').fill('Banc Collab');
    await page.getByLabel('Identifiant *').fill('banc');
    await page.getByLabel('Mot de passe *').fill('motdepasse');
    await page.getByLabel('PIN (6 chiffres) *').fill('123456');
    await page.getByRole('button', { name: 'Créer collaborateur & invitation 15 min' }).click();
    await page.getByText(/Collaborateur créé/).waitFor();
    await page.getByRole('button', { name: 'Activer le partage Wi-Fi local' }).click();
    await page.getByText(/^Actif · /).waitFor({ timeout: 60_000 });
    const etat = JSON.parse(await hote.appeler('etat_serveur_wifi', {}));
    const base = `http://127.0.0.1:${etat.port}`;
    const post = async (chemin, corps, jeton) =>
      (await fetch(base + chemin, { method: 'POST', headers: { 'Content-Type': 'application/json', ...(jeton ? { Authorization: `Bearer ${jeton}` } : {}) }, body: JSON.stringify(corps) })).json();
    const sel = (await (await fetch(`${base}/api/wifi/salt?identifiant=banc`)).json()).sel_hex;
    const h = (s, x) => pbkdf2Sync(s, Buffer.from(x, 'hex'), 600000, 32, 'sha256').toString('hex');
    const ns = randomBytes(16).toString('hex');
    const { token } = await post('/api/wifi/login', { identifiant: 'banc', pin_hash_hex: h('123456', sel), mot_de_passe_hash_hex: h('motdepasse', sel), nouveau_sel_hex: ns, nouveau_pin_hash_hex: h('654321', ns), nouveau_mdp_hash_hex: h('motdepasse2', ns), device_label: 'Banc' });
    await page.waitForTimeout(5000);

    // Partage actif, espace ouvert : cycles sans rien à tirer.
    await ouvrirModule1();
    await page.waitForTimeout(2500);
    octetsPousses = [];
    const reposAvec = [];
    for (let k = 0; k < FENETRES; k++) reposAvec.push((await tempsFilPrincipal(navigateur, page, 2000)).totalMs);
    const poussesAuRepos = octetsPousses.length;
    // Une modification tirée par cycle : fenêtre de 2,5 s à partir de l'envoi par le collaborateur.
    const avecModif = [];
    const plusLongues = [];
    for (let k = 0; k < FENETRES; k++) {
      const r = await tempsFilPrincipal(navigateur, page, 2500, async () => {
        const rep = await post('/api/wifi/mutate', { op_uuid: randomUUID(), type: 'upsert', table: 'dossiers_meres_ptme', record: { id: `banc-${k}`, code_patiente: `BANC-${k}` } }, token);
        if (!rep.ok) throw new Error(JSON.stringify(rep));
      });
      avecModif.push(r.totalMs);
      plusLongues.push(r.plusLongueMs);
      await page.waitForTimeout(1000);
    }
    const espaceAvec = await mesurerEspace(page);
    if (process.env.KALOMA_BANC_PROFIL) {
      const cdp = await contexte.newCDPSession(page);
      await cdp.send('Profiler.enable');
      await cdp.send('Profiler.start');
      await post('/api/wifi/mutate', { op_uuid: randomUUID(), type: 'upsert', table: 'depistage_pcr_nourrisson', record: { id: 'banc-profil', code_patiente: 'BANC-P' } }, token);
      await page.waitForTimeout(3000);
      const { profile } = await cdp.send('Profiler.stop');
      const soi = new Map();
      const dt = profile.timeDeltas;
      const parId = new Map(profile.nodes.map((n) => [n.id, n]));
      profile.samples.forEach((id, i) => {
        const n = parId.get(id);
        const cle = `${n.callFrame.functionName || '(anonyme)'} ${n.callFrame.url.split('/').pop()}:${n.callFrame.lineNumber}`;
        soi.set(cle, (soi.get(cle) ?? 0) + (dt[i] ?? 0) / 1000);
      });
      console.error([...soi].sort((a, b) => b[1] - a[1]).slice(0, 25).map(([k, v]) => `${v.toFixed(1)} ms  ${k}`).join('\n'));
    }


    const resultat = {
      pont: PONT,
      fiches: Object.values(REPARTITION).reduce((a, b) => a + b, 0),
      instantane_octets: octetsPousses.at(-1) ?? null,
      fil_principal_2s_partage_arrete_ms: arrondi(mediane(reposSans)),
      fil_principal_2s_cycle_sans_rien_ms: arrondi(mediane(reposAvec)),
      poussees_pendant_le_repos: poussesAuRepos,
      fil_principal_2_5s_cycle_une_modification_ms: arrondi(mediane(avecModif)),
      plus_longue_tache_cycle_une_modification_ms: arrondi(mediane(plusLongues)),
      espace_partage_arrete_ms: espaceSans,
      espace_partage_actif_ms: espaceAvec,
    };
    console.log(JSON.stringify(resultat, null, 2));
  } finally {
    await nav.fermer();
    await hote.fermer();
    relais?.close();
  }
}

main().catch((e) => {
  console.error(e);
  process.exit(1);
});
