// Banc du partage sur le réseau local côté poste maître : temps du fil principal d'un cycle d'échange (toutes les 2 s)
// sans rien à tirer et avec une modification tirée, et frappe / tri / filtre de l'espace pendant le partage,
// contre le même passage partage arrêté. 10 000 fiches réparties sur les cinq modules (6 000 dans le premier).
// Pont : le vrai hôte en console sans fenêtre (build/kaloma-ptme --headless) ; la page lui parle par un relais HTTP sur la
// boucle locale (voir KALOMA_BANC_PONT plus bas).
// Usage : (cd client && npm run build) && ./scripts/construire.sh && node bench/client/partage.mjs [fenêtres]
// KALOMA_BANC_TABLE : table modifiée ; KALOMA_BANC_PROFIL=1 : profil JS d'un cycle ; KALOMA_BANC_DETAIL=1 : détail de la plus longue tâche.
import { spawn } from 'node:child_process';
import { randomUUID } from 'node:crypto';
import { mkdtemp, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { createInterface } from 'node:readline';
import { createServer } from 'node:http';
import { fileURLToPath } from 'node:url';
import { OUTILS_PAGE, arrondi, entrerCommeProprietaire, mediane, ouvrirNavigateur } from './outils.mjs';
import { REPARTITION, connecterCollaborateur, mesurerEspace, semerFiches } from './partage-commun.mjs';

const FENETRES = Number(process.argv[2] ?? 6);
// « message » (défaut) : clonage structuré vers un worker qui transporte, comme le postMessage de la fenêtre ;
// « relais » : texte sérialisé et envoyé par la page elle-même ; « cdp » : liaison CDP de Playwright (sérialisation lourde).
const PONT = process.env.KALOMA_BANC_PONT ?? 'message';
// Table modifiée par le collaborateur (par défaut celle de la liste ouverte, le cas le plus lourd).
const TABLE_MODIFIEE = process.env.KALOMA_BANC_TABLE ?? 'dossiers_meres_ptme';
const BINAIRE = process.env.KALOMA_BINAIRE ?? fileURLToPath(new URL('../../build/kaloma-ptme', import.meta.url));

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
  await navigateur.startTracing(page, { categories: process.env.KALOMA_BANC_DETAIL ? ['toplevel', 'disabled-by-default-devtools.timeline', 'devtools.timeline', 'v8', 'blink', 'IndexedDB', 'mojom', 'loading', 'renderer', 'disabled-by-default-v8.gc'] : ['toplevel', 'disabled-by-default-devtools.timeline'] });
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
  if (process.env.KALOMA_BANC_DETAIL && plusLongue > 100000) {
    // Détail de la plus longue tâche : durées incluses des événements qu'elle contient, par nom.
    const longue = trace.find((e) => e.ph === 'X' && e.name === 'RunTask' && e.dur === plusLongue && principal.has(`${e.pid}:${e.tid}`));
    const parNom = new Map();
    for (const e of trace) {
      if (e.ph !== 'X' || e === longue || `${e.pid}:${e.tid}` !== `${longue.pid}:${longue.tid}` || e.ts < longue.ts || e.ts > longue.ts + longue.dur) continue;
      const cle = `${e.name}${e.args?.data?.functionName ? ` ${e.args.data.functionName}` : ''}${e.args?.data?.url ? ` ${String(e.args.data.url).split('/').pop()}:${e.args.data.lineNumber ?? ''}` : ''}`;
      parNom.set(cle, (parNom.get(cle) ?? 0) + (e.dur ?? 0) / 1000);
    }
    // Temps propre (hors enfants) de chaque événement du fil principal sur toute la fenêtre.
    const evts = trace.filter((e) => e.ph === 'X' && `${e.pid}:${e.tid}` === `${longue.pid}:${longue.tid}`).sort((a, b) => a.ts - b.ts || b.dur - a.dur);
    const pile = [];
    const propre = new Map();
    const nom = (e) => `${e.name}${e.args?.data?.functionName ? ` ${e.args.data.functionName}` : ''}${e.args?.data?.url ? ` ${String(e.args.data.url).split('/').pop()}:${e.args.data.lineNumber ?? ''}` : ''}`;
    for (const e of evts) {
      while (pile.length && pile.at(-1).ts + pile.at(-1).dur <= e.ts) pile.pop();
      if (pile.length) propre.set(nom(pile.at(-1)), (propre.get(nom(pile.at(-1))) ?? 0) - (e.dur ?? 0) / 1000);
      propre.set(nom(e), (propre.get(nom(e)) ?? 0) + (e.dur ?? 0) / 1000);
      pile.push(e);
    }
    console.error('temps propre :', [...propre].sort((a, b) => b[1] - a[1]).slice(0, 25).map(([k, v]) => `\n  ${v.toFixed(1)} ${k}`).join(''));
    console.error(`tâche ${plusLongue / 1000} ms :`, [...parNom].sort((a, b) => b[1] - a[1]).slice(0, 20).map(([k, v]) => `\n  ${v.toFixed(1)} ${k}`).join(''));
  }
  return { totalMs: us / 1000, plusLongueMs: plusLongue / 1000 };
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
    if (PONT === 'relais') {
      await contexte.addInitScript((adresse) => {
        window.__KALOMA_INVOKE__ = async (commande, args) => {
          const r = await (await fetch(adresse, { method: 'POST', headers: { 'Content-Type': 'text/plain' }, body: JSON.stringify({ commande, arguments: args }) })).json();
          if (!r.ok) throw new Error(r.erreur);
          return r.resultat;
        };
      }, `http://127.0.0.1:${relais.address().port}/`);
    } else {
      // Comme la fenêtre (postMessage de WebKit) : la page ne fait que le clonage structuré du message ; le texte
      // et le transport se font dans un worker, hors du fil principal.
      await contexte.addInitScript((adresse) => {
        const code = `onmessage = async ({ data: { n, commande, args } }) => {
          try {
            const r = await (await fetch(${JSON.stringify(adresse)}, { method: 'POST', headers: { 'Content-Type': 'text/plain' }, body: JSON.stringify({ commande, arguments: args }) })).json();
            postMessage({ n, r });
          } catch (e) {
            postMessage({ n, r: { ok: false, erreur: String(e) } });
          }
        };`;
        const worker = new Worker(URL.createObjectURL(new Blob([code], { type: 'text/javascript' })));
        const attentes = new Map();
        let numero = 0;
        worker.onmessage = ({ data: { n, r } }) => {
          const attente = attentes.get(n);
          attentes.delete(n);
          r.ok ? attente.ok(r.resultat) : attente.ko(new Error(r.erreur));
        };
        window.__KALOMA_INVOKE__ = (commande, args) =>
          new Promise((ok, ko) => {
            attentes.set(++numero, { ok, ko });
            worker.postMessage({ n: numero, commande, args });
          });
      }, `http://127.0.0.1:${relais.address().port}/`);
    }
  }
  try {
    await entrerCommeProprietaire(page, url);
    await page.evaluate(semerFiches, REPARTITION);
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
    const { post, token } = await connecterCollaborateur(base);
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
        const avant = octetsPousses.length;
        const rep = await post('/api/wifi/mutate', { op_uuid: randomUUID(), type: 'upsert', table: TABLE_MODIFIEE, record: { id: `banc-${k}`, code_patiente: `BANC-${k}` } }, token);
        if (!rep.ok) throw new Error(JSON.stringify(rep));
        // La fenêtre couvre le cycle entier : jusqu'à la poussée qui porte la modification, puis le rendu qui suit.
        const limite = Date.now() + 15_000;
        while (octetsPousses.length === avant && Date.now() < limite) await new Promise((ok) => setTimeout(ok, 20));
        if (octetsPousses.length === avant) throw new Error('aucune poussée après la modification');
        await new Promise((ok) => setTimeout(ok, 300));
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
      await post('/api/wifi/mutate', { op_uuid: randomUUID(), type: 'upsert', table: TABLE_MODIFIEE, record: { id: 'banc-profil', code_patiente: 'BANC-P' } }, token);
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
