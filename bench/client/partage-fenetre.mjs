// Banc du partage dans la vraie fenêtre (WebKitGTK, vrai pont de commandes), pilotée par WebKitWebDriver.
// Même scénario que partage.mjs : 10 000 fiches, liste du premier module ouverte, partage arrêté puis actif,
// un collaborateur connecté qui envoie une modification par cycle. WebKit n'a pas de trace du fil principal :
// une sonde dans la page relance une minuterie de 0 ms et cumule les retards au-delà de 4 ms (la minuterie
// ne peut pas tourner pendant qu'une tâche occupe le fil) ; la plus longue attente approche la plus longue tâche.
// Usage : ./scripts/construire.sh && dbus-run-session -- xvfb-run -a -s "-screen 0 1440x900x24" node bench/client/partage-fenetre.mjs [fenêtres]
import { randomUUID } from 'node:crypto';
import { mkdirSync, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { parcours } from '../../tests/hote_fenetre/parcours.mjs';
import { demarrerPilote, ouvrirSession } from '../../tests/hote_fenetre/webdriver.mjs';
import { OUTILS_PAGE, arrondi, mediane } from './outils.mjs';
import { REPARTITION, connecterCollaborateur, mesurerEspace, semerFiches } from './partage-commun.mjs';

const FENETRES = Number(process.argv[2] ?? 6);
const TABLE_MODIFIEE = process.env.KALOMA_BANC_TABLE ?? 'dossiers_meres_ptme';
const BINAIRE = process.env.KALOMA_BINAIRE ?? fileURLToPath(new URL('../../build/kaloma-ptme', import.meta.url));
const attendre = (ms) => new Promise((r) => setTimeout(r, ms));

// Sonde du fil principal : retards cumulés d'une minuterie de 0 ms (au-delà du plancher de 4 ms des minuteries imbriquées).
const SONDE = `
  if (!window.__sonde) {
    const s = { retard: 0, plusLong: 0, dernier: performance.now() };
    const tour = () => {
      const t = performance.now();
      const ecart = t - s.dernier;
      if (ecart > 8) {
        s.retard += ecart - 4;
        s.plusLong = Math.max(s.plusLong, ecart);
      }
      s.dernier = t;
      setTimeout(tour, 0);
    };
    setTimeout(tour, 0);
    window.__sonde = s;
  }
`;

async function main() {
  const racine = mkdtempSync(join(tmpdir(), 'kaloma-banc-fenetre-'));
  const maison = join(racine, 'maison');
  const locales = join(racine, 'locales');
  for (const d of [maison, locales]) mkdirSync(d, { recursive: true });
  const env = { ...process.env, HOME: maison, LOCALAPPDATA: locales };
  const pilote = await demarrerPilote(env);
  try {
    const session = await ouvrirSession(pilote, BINAIRE, 'kaloma-ptme');
    await session.delais({ script: 600_000 });
    const u = parcours(session);
    // Adaptateur : `page.evaluate(fonction, argument)` des mesures communes, par un script asynchrone WebDriver.
    const page = {
      async evaluate(fonction, argument) {
        const r = await session.scriptAsync(
          `const fin = arguments[arguments.length - 1];
           Promise.resolve().then(() => (${fonction.toString()})(arguments[0])).then((v) => fin({ v }), (e) => fin({ e: String(e && e.stack || e) }));`,
          [argument ?? null],
        );
        if (r && r.e) throw new Error(r.e);
        return r?.v;
      },
    };
    const installer = () => session.script(`${OUTILS_PAGE}\n${SONDE}`);
    /** Retard cumulé du fil principal sur `dureeMs`, après `pendant()`. */
    async function occupation(dureeMs, pendant = async () => undefined) {
      await session.script('window.__sonde.retard = 0; window.__sonde.plusLong = 0; window.__sonde.dernier = performance.now();');
      const debut = Date.now();
      await pendant();
      await attendre(Math.max(0, dureeMs - (Date.now() - debut)));
      return session.script('return { totalMs: window.__sonde.retard, plusLongueMs: window.__sonde.plusLong };');
    }

    await u.remplir('Identifiant du Propriétaire *', 'bench');
    await u.remplir('Code PIN personnel (6 chiffres) *', '123456');
    await u.cliquer('Créer le compte et démarrer');
    await u.attendreTexte(/Tableau de bord — /);
    await page.evaluate(semerFiches, REPARTITION);
    await session.script('location.reload()');
    await attendre(1000);
    await u.remplir('Code PIN (6 chiffres) *', '123456').catch(() => undefined);
    await u.cliquer("Déverrouiller l'application").catch(() => undefined);
    await u.attendreTexte(/Tableau de bord — /, 120_000);
    await installer();
    const ouvrirModule1 = async () => {
      await u.cliquerCss('.kaloma-acces-module').catch(async () => {
        await u.cliquer('Accueil');
        await u.cliquerCss('.kaloma-acces-module');
      });
      await u.trouver('css', '.kaloma-tableau-fiches tbody tr:not(.kaloma-espaceur)', 120_000);
    };

    // Partage arrêté.
    await ouvrirModule1();
    await attendre(2000);
    const reposSans = [];
    for (let k = 0; k < FENETRES; k++) reposSans.push((await occupation(2000)).totalMs);
    const espaceSans = await mesurerEspace(page);

    // Collaborateur créé, partage démarré, appareil connecté.
    await u.cliquer('Équipe');
    await u.remplir('Nom complet *', 'Banc Collab');
    await u.remplir('Identifiant *', 'banc');
    await u.remplir('Mot de passe *', 'motdepasse');
    await u.remplir('PIN (6 chiffres) *', '123456');
    await u.cliquer('Créer collaborateur & invitation 15 min');
    await u.attendreTexte(/Collaborateur créé/);
    await u.cliquer('Activer le partage Wi-Fi local');
    const actif = await u.attendreTexte(/Actif · http:\/\/[^\s]+:(\d+)/, 120_000);
    const base = `http://127.0.0.1:${actif.match(/:(\d+)$/)[1]}`;
    const { post, token } = await connecterCollaborateur(base);
    await attendre(5000);

    await ouvrirModule1();
    await attendre(2500);
    const reposAvec = [];
    for (let k = 0; k < FENETRES; k++) reposAvec.push((await occupation(2000)).totalMs);
    const avecModif = [];
    const plusLongues = [];
    for (let k = 0; k < FENETRES; k++) {
      const r = await occupation(2500, async () => {
        const rep = await post('/api/wifi/mutate', { op_uuid: randomUUID(), type: 'upsert', table: TABLE_MODIFIEE, record: { id: `banc-${k}`, code_patiente: `BANC-${k}` } }, token);
        if (!rep.ok) throw new Error(JSON.stringify(rep));
      });
      avecModif.push(r.totalMs);
      plusLongues.push(r.plusLongueMs);
      await attendre(1000);
    }
    // Les modifications sont bien arrivées dans la base du poste.
    const recues = await page.evaluate(async ([table, n]) => {
      const b = await new Promise((ok) => {
        const r = indexedDB.open('kaloma_com_kaloma_ptme');
        r.onsuccess = () => ok(r.result);
      });
      const lues = await Promise.all(Array.from({ length: n }, (_, k) => new Promise((ok) => {
        const r = b.transaction(table).objectStore(table).get(`banc-${k}`);
        r.onsuccess = () => ok(r.result ? 1 : 0);
      })));
      b.close();
      return lues.reduce((a, v) => a + v, 0);
    }, [TABLE_MODIFIEE, FENETRES]);
    const espaceAvec = await mesurerEspace(page);

    console.log(JSON.stringify({
      pont: 'fenêtre WebKitGTK',
      fiches: Object.values(REPARTITION).reduce((a, b) => a + b, 0),
      table_modifiee: TABLE_MODIFIEE,
      modifications_recues: `${recues}/${FENETRES}`,
      fil_principal_2s_partage_arrete_ms: arrondi(mediane(reposSans)),
      fil_principal_2s_cycle_sans_rien_ms: arrondi(mediane(reposAvec)),
      fil_principal_2_5s_cycle_une_modification_ms: arrondi(mediane(avecModif)),
      plus_longue_attente_cycle_une_modification_ms: arrondi(mediane(plusLongues)),
      espace_partage_arrete_ms: espaceSans,
      espace_partage_actif_ms: espaceAvec,
    }, null, 2));
    await session.fermer();
  } finally {
    await pilote.arreter();
    rmSync(racine, { recursive: true, force: true });
  }
}

main().catch((e) => {
  console.error(e);
  process.exit(1);
});
