// Aperçu d'import CSV dans le vrai Chromium : fichier de 10 000 lignes (par défaut) du module 2, par « Importer CSV ».
// Usage : (cd client && npm run build) puis `node bench/client/apercu-import.mjs [lignes] [passages]`.
// Deux fichiers : sans problème, et une ligne sur dix fautive (un millier de problèmes à lister).
// Mesures (médianes des passages) : du choix du fichier à l'aperçu peint, plus longue tâche du fil principal,
// plus grand écart d'un minuteur de 16 ms pendant la lecture (la page répond-elle ?). Rien n'est écrit : « Annuler ».
import { arrondi, entrerCommeProprietaire, mediane, ouvrirNavigateur, OUTILS_PAGE } from './outils.mjs';

const NB = Number(process.argv[2] ?? 10_000);
const PASSAGES = Number(process.argv[3] ?? 5);

const ENTETE = 'N° dispensation;Date remise ARV;Prochain renouvellement;N° cohorte patiente;Schéma thérapeutique;Résultat charge virale;Jours de traitement;Tarif patiente (0);Payé (0);Observance ARV;Observations';

function csv(n, fautives) {
  const lignes = [ENTETE];
  for (let i = 0; i < n; i++) {
    const j = String((i % 28) + 1).padStart(2, '0');
    const m = String((i % 12) + 1).padStart(2, '0');
    const mauvaise = fautives && i % 10 === 9;
    lignes.push(
      `ARV-${String(i).padStart(5, '0')};${mauvaise ? '31/02/2026' : `${j}/${m}/2026`};${j}/${m}/2027;PTME-2026-${i % 997};TLD (TDF + 3TC + DTG);` +
        `Supprimée (< 1000 copies/mL);30;0;0;Observance moyenne;"Tolérance bonne ; ligne ${i}"`,
    );
  }
  return Buffer.from('\uFEFF' + lignes.join('\r\n'), 'utf8');
}

async function passage(page, contenu) {
  await page.evaluate(() => {
    window.__ecart = 0;
    window.__debut = 0;
    document.addEventListener('change', () => {
      window.__debut = performance.now();
      let avant = performance.now();
      window.__battement = setInterval(() => {
        const t = performance.now();
        window.__ecart = Math.max(window.__ecart, t - avant);
        avant = t;
      }, 16);
    }, { capture: true, once: true });
  });
  await page.getByLabel('Fichier CSV à importer').setInputFiles({ name: 'registre.csv', mimeType: 'text/csv', buffer: contenu });
  const mesure = await page.evaluate(async () => {
    await window.__attendre(() => document.querySelector('#titre-import-csv'));
    const fin = performance.now();
    clearInterval(window.__battement);
    // Tâches longues commencées pendant la lecture seulement (celles d'avant le choix du fichier ne comptent pas).
    await new Promise((ok) => setTimeout(ok, 50));
    const taches = window.__taches.filter((t) => t.debut >= window.__debut && t.debut < fin).map((t) => t.duree);
    return { duree: fin - window.__debut, ecart: window.__ecart, taches };
  });
  const problemes = await page.locator('.kaloma-import-problemes li').count();
  await page.getByRole('dialog', { name: "Aperçu de l'import CSV" }).getByRole('button', { name: 'Annuler' }).click();
  await page.getByText('Import CSV annulé : aucune ligne enregistrée.').waitFor();
  return { ...mesure, problemes };
}

async function main() {
  const nav = await ouvrirNavigateur();
  const { page } = nav;
  const resultats = {};
  try {
    await entrerCommeProprietaire(page, nav.url);
    await page.locator('.kaloma-acces-module', { hasText: /ARV/ }).first().click();
    await page.getByLabel('Fichier CSV à importer').waitFor({ state: 'attached' });
    await page.evaluate(OUTILS_PAGE);
    await page.evaluate(() => {
      window.__taches = [];
      new PerformanceObserver((l) => {
        for (const e of l.getEntries()) window.__taches.push({ debut: e.startTime, duree: e.duration });
      }).observe({ type: 'longtask', buffered: false });
    });
    for (const [nom, fautives] of [['sans_probleme', false], ['une_ligne_sur_dix_fautive', true]]) {
      const contenu = csv(NB, fautives);
      const mesures = [];
      for (let p = 0; p < PASSAGES; p++) mesures.push(await passage(page, contenu));
      resultats[nom] = {
        octets_csv: contenu.length,
        problemes_listes: mesures[0].problemes,
        apercu_peint_ms_mediane: arrondi(mediane(mesures.map((m) => m.duree))),
        apercu_peint_ms_passages: mesures.map((m) => arrondi(m.duree)),
        plus_longue_tache_ms_mediane: arrondi(mediane(mesures.map((m) => Math.max(0, ...m.taches)))),
        plus_grand_ecart_minuteur_16ms_mediane: arrondi(mediane(mesures.map((m) => m.ecart))),
      };
    }
    const comptes = await page.locator('.kaloma-espace-compteur').textContent();
    console.log(JSON.stringify({ lignes: NB, passages: PASSAGES, ...resultats, compteur_apres: comptes }, null, 2));
  } finally {
    await nav.fermer();
  }
}

main().catch((e) => {
  console.error(e);
  process.exit(1);
});
