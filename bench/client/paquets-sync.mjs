// Paquets de synchronisation dans le vrai Chromium, par les boutons de l'écran équipe : 10 000 fiches (~8 Mo).
// Usage : (cd client && npm run build) puis `node bench/client/paquets-sync.mjs [fiches]`.
// Quatre passages sur le même profil : import dans une base vide (tout ajouté), même paquet de nouveau (tout ignoré),
// paquet avec 1 000 fiches changées (remplacées) et 100 en conflit, puis export de la base.
// Mesures : durée jusqu'au message final, plus longue tâche du fil principal, tâches de plus de 200 ms,
// pic du tas JS de la page (relevé toutes les 10 ms), tas après ramasse-miettes, et tas du travail du travailleur de fond.
import { readFile, writeFile, mkdtemp, rm, stat } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { arrondi, entrerCommeProprietaire, OBSERVER_TACHES_LONGUES, ouvrirNavigateur, tasUtilise } from './outils.mjs';

const NB = Number(process.argv[2] ?? 10_000);
const TABLES = ['dossiers_meres_ptme', 'suivi_arv_grossesse', 'accouchement_prophylaxie', 'depistage_pcr_nourrisson', 'observance_visites_communaute'];
const STATUTS = ['Suivi prénatal actif', 'Sous ARV stabilisée', 'À relancer', 'Transférée'];

/** Une fiche réaliste : champs du module, observations, champs techniques (~800 octets dans le fichier indenté). */
function fiche(i) {
  const j = String((i % 28) + 1).padStart(2, '0');
  const m = String((i % 12) + 1).padStart(2, '0');
  return {
    code_patiente: `PTME-2026-${String(i).padStart(5, '0')}`,
    date_inclusion: `${j}/${m}/2026`,
    terme_prevu: `${j}/${m}/2027`,
    identifiant_anonymise: `Patiente ${i % 97} (${20 + (i % 20)} ans)`,
    centre_suivi: 'CSI Maternité Talangaï',
    stade_clinique: 'Stade 1 — Asymptomatique',
    quantite: 4,
    prix_unitaire: 1500,
    montant_total: 6000,
    montant_verse: 6000,
    reste_a_payer: 0,
    statut: STATUTS[i % 4],
    observations: `Charge virale indétectable au 6e mois ; ligne ${i}.`,
    id: `f${String(i).padStart(6, '0')}-4a1b-4c2d-8e3f-${String(i).padStart(12, '0')}`,
    op_uuid: `0${String(i).padStart(7, '0')}-9a8b-4c7d-8e6f-5a4b3c2d1e0f`,
    version_enregistrement: 1,
    cree_le: '2026-11-02T08:15:00.000Z',
    modifie_le: '2026-11-02T08:15:00.000Z',
    est_exemple: false,
    est_formation: false,
  };
}

function paquet(fiches) {
  const tables = Object.fromEntries(TABLES.map((t) => [t, []]));
  fiches.forEach((f, i) => tables[TABLES[i % TABLES.length]].push(f));
  return JSON.stringify({ version_format: 1, appareil_emetteur: 'poste-banc', genere_le: new Date().toISOString(), tables, tombstones: [] }, null, 2);
}

const SURVEILLANCE = `
  window.__pic = 0;
  window.__echantillons = setInterval(() => { window.__pic = Math.max(window.__pic, performance.memory.usedJSHeapSize); }, 10);
`;

async function mesurer(page, contexte, action, attendu) {
  await page.evaluate(() => {
    window.__taches = [];
    window.__pic = performance.memory.usedJSHeapSize;
  });
  const debut = Date.now();
  await action();
  await page.getByText(attendu).first().waitFor({ timeout: 600_000 });
  const duree = Date.now() - debut;
  const { taches, pic } = await page.evaluate(() => ({ taches: window.__taches, pic: window.__pic }));
  return {
    duree_ms: duree,
    plus_longue_tache_ms: arrondi(Math.max(0, ...taches)),
    taches_plus_de_200_ms: taches.filter((t) => t > 200).length,
    taches_plus_de_50_ms: taches.length,
    pic_tas_js_mo: arrondi(pic / 1024 / 1024),
    tas_js_apres_gc_mo: await tasUtilise(contexte, page),
  };
}

async function main() {
  const dossier = await mkdtemp(join(tmpdir(), 'kaloma-bench-paquets-'));
  const nav = await ouvrirNavigateur();
  const { page, contexte } = nav;
  try {
    const base = Array.from({ length: NB }, (_, i) => fiche(i));
    const p0 = join(dossier, 'p0.json');
    await writeFile(p0, paquet(base));
    // 1 000 fiches changées dans une version plus haute (remplacées), 100 changées à version égale (conflits).
    const modifie = base.map((f, i) => {
      if (i % 10 === 0) return { ...f, statut: 'Transférée', version_enregistrement: 2, modifie_le: new Date().toISOString() };
      if (i % 100 === 5) return { ...f, observations: 'Modifiée sur l’autre poste.' };
      return f;
    });
    const p1 = join(dossier, 'p1.json');
    await writeFile(p1, paquet(modifie));

    await entrerCommeProprietaire(page, nav.url);
    await page.locator('.kaloma-barre-laterale').getByRole('button', { name: 'Équipe' }).click();
    await page.getByRole('button', { name: 'Importer paquet sync (.json)' }).waitFor();
    await page.evaluate(OBSERVER_TACHES_LONGUES);
    await page.evaluate(SURVEILLANCE);

    const importer = (chemin) => async () => {
      const fermer = page.locator('.kaloma-ecran [role="status"]').getByRole('button', { name: 'Fermer' });
      if (await fermer.count()) await fermer.click();
      const choix = page.waitForEvent('filechooser');
      await page.getByRole('button', { name: 'Importer paquet sync (.json)' }).click();
      await (await choix).setFiles(chemin);
    };
    const resultats = {
      fiches: NB,
      octets_paquet: (await stat(p0)).size,
      import_base_vide: await mesurer(page, contexte, importer(p0), `Synchronisation : ${NB} ajouté(s), 0 mis à jour, 0 supprimé(s), 0 conflit(s) à arbitrer.`),
      import_meme_paquet_tout_ignore: await mesurer(page, contexte, importer(p0), 'Synchronisation : 0 ajouté(s), 0 mis à jour, 0 supprimé(s), 0 conflit(s) à arbitrer.'),
      import_1000_remplacees_100_conflits: await mesurer(
        page,
        contexte,
        importer(p1),
        `Synchronisation : 0 ajouté(s), ${NB / 10} mis à jour, 0 supprimé(s), ${NB / 100} conflit(s) à arbitrer.`,
      ),
    };
    await page.getByRole('dialog', { name: `Conflit de synchronisation (${NB / 100} restants)` }).waitFor();
    await page.getByRole('button', { name: 'Reporter' }).click();
    const telechargement = page.waitForEvent('download');
    resultats.export_base_pleine = await mesurer(
      page,
      contexte,
      () => page.getByRole('button', { name: 'Exporter paquet sync (.json)' }).click(),
      /^Paquet de synchronisation exporté/,
    );
    // Le travailleur de fond qui lit le paquet n'est pas compté dans le tas de la page : son travail (texte,
    // objets analysés, lots) est refait ici dans la page et gardé en vie le temps de lire le tas.
    const cdp = await contexte.newCDPSession(page);
    await cdp.send('HeapProfiler.collectGarbage');
    const avant = (await cdp.send('Runtime.getHeapUsage')).usedSize;
    await page.evaluate(async (texte) => {
      const paquet = JSON.parse(texte);
      const lots = Object.values(paquet.tables).flatMap((fiches) => {
        const l = [];
        for (let i = 0; i < fiches.length; i += 500) l.push(JSON.stringify(fiches.slice(i, i + 500)));
        return l;
      });
      window.__travailleur = { texte, paquet, lots };
    }, await readFile(p1, 'utf8'));
    resultats.tas_travail_du_travailleur_estime_mo = arrondi(((await cdp.send('Runtime.getHeapUsage')).usedSize - avant) / 1024 / 1024);
    await page.evaluate(() => delete window.__travailleur);
    const sortie = join(dossier, 'export.json');
    await (await telechargement).saveAs(sortie);
    resultats.export_base_pleine.octets = (await stat(sortie)).size;
    console.log(JSON.stringify(resultats, null, 2));
    const imports = [resultats.import_base_vide, resultats.import_meme_paquet_tout_ignore, resultats.import_1000_remplacees_100_conflits];
    const tenu =
      imports.every((r) => r.duree_ms < 5000 && r.taches_plus_de_200_ms === 0 && r.pic_tas_js_mo + resultats.tas_travail_du_travailleur_estime_mo < 300);
    console.log(tenu ? 'Objectifs tenus : chaque import < 5 s, aucune tâche > 200 ms, tas < 300 Mo.' : 'Objectif manqué (voir ci-dessus).');
  } finally {
    await nav.fermer();
    await rm(dossier, { recursive: true, force: true });
  }
}

main().catch((e) => {
  console.error(e);
  process.exit(1);
});
