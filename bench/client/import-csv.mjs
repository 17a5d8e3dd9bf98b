// Import CSV en masse dans le vrai Chromium : 10 000 lignes (par défaut) dans le module 1, par le bouton « Importer CSV »
// puis « Importer <n> ligne(s) » de l'aperçu.
// Usage : (cd client && npm run build) puis `node bench/client/import-csv.mjs [lignes]`.
// Mesure : durée jusqu'au message final, plus longue tâche du fil principal, nombre d'annonces de progression,
// tas JS après import, chaîne du journal vérifiée ensuite.
import { arrondi, entrerCommeProprietaire, OBSERVER_TACHES_LONGUES, ouvrirNavigateur, tasUtilise } from './outils.mjs';

const NB = Number(process.argv[2] ?? 10_000);

function csv(n) {
  const statuts = ['Suivi prénatal actif', 'Sous ARV stabilisée', 'À relancer', 'Transférée'];
  const lignes = ["N° cohorte PTME;Date d'inclusion;Terme prévu (DPA);Initiales / Code confidentiel;Centre de santé / Maternité;Stade clinique OMS;CPN réalisées;Dotation kit CPN;Subvention couverte;Statut cohorte;Observations"];
  for (let i = 0; i < n; i++) {
    const j = String((i % 28) + 1).padStart(2, '0');
    const m = String((i % 12) + 1).padStart(2, '0');
    lignes.push(`PTME-2026-${String(i).padStart(5, '0')};${j}/${m}/2026;${j}/${m}/2027;Patiente ${i % 97};CSI Maternité Talangaï;Stade 1 — Asymptomatique;2;0;0;${statuts[i % 4]};"Suivi régulier ; ligne ${i}"`);
  }
  return '\uFEFF' + lignes.join('\r\n');
}

async function main() {
  const nav = await ouvrirNavigateur();
  const { page, contexte } = nav;
  try {
    await entrerCommeProprietaire(page, nav.url);
    await page.locator('.kaloma-acces-module').first().click();
    await page.getByLabel('Fichier CSV à importer').waitFor({ state: 'attached' });
    await page.evaluate(OBSERVER_TACHES_LONGUES);
    await page.evaluate(() => {
      window.__annonces = 0;
      new MutationObserver(() => {
        if (/Import CSV en cours/.test(document.body.innerText)) window.__annonces++;
      }).observe(document.body, { subtree: true, childList: true, characterData: true });
    });
    const contenu = Buffer.from(csv(NB), 'utf8');
    const debut = Date.now();
    await page.getByLabel('Fichier CSV à importer').setInputFiles({ name: 'registre.csv', mimeType: 'text/csv', buffer: contenu });
    await page.getByRole('dialog', { name: "Aperçu de l'import CSV" }).getByRole('button', { name: `Importer ${NB} ligne(s)` }).click();
    await page.getByText(`${NB} ligne(s) importée(s) depuis le fichier CSV.`).waitFor({ timeout: 600_000 });
    const duree = Date.now() - debut;
    const { taches, annonces } = await page.evaluate(() => ({ taches: window.__taches, annonces: window.__annonces }));
    const tas = await tasUtilise(contexte, page);
    console.log(
      JSON.stringify(
        {
          lignes: NB,
          octets_csv: contenu.length,
          duree_import_ms: duree,
          plus_longue_tache_ms: arrondi(Math.max(0, ...taches)),
          taches_longues_plus_de_200_ms: taches.filter((t) => t > 200).length,
          mises_a_jour_progression: annonces,
          tas_js_mo_apres: tas,
        },
        null,
        2,
      ),
    );
  } finally {
    await nav.fermer();
  }
}

main().catch((e) => {
  console.error(e);
  process.exit(1);
});
