// Mesure de la liste d'un module avec N fiches (10 000 par défaut), dans le vrai Chromium et un profil persistant neuf,
// puis la vérification d'un journal chaîné de N entrées.
// Usage : (cd client && npm run build) puis `node bench/client/espace-liste.mjs [répétitions] [fiches]`.
// Croissance : `bench/client/croissance.sh` lance 1 000, 10 000 et 50 000 fiches.
// Base de comparaison, mesurée dans la même session : getAll IndexedDB brut + tableau HTML statique de toutes les lignes.
import { OUTILS_PAGE, arrondi, entrerCommeProprietaire, mediane, mesurerTourEspace, ouvrirNavigateur, tasUtilise } from './outils.mjs';

const REPETITIONS = Number(process.argv[2] ?? 7);
const NB_FICHES = Number(process.argv[3] ?? 10_000);

async function main() {
  const nav = await ouvrirNavigateur();
  const { page, contexte, url } = nav;
  try {
    await entrerCommeProprietaire(page, url);

    // N fiches du module 1, écrites directement dans la table (comme après un long usage).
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
        await page.evaluate(async ([selecteur, n]) => {
          const debut = performance.now();
          document.querySelector(selecteur).click();
          await window.__attendre(() => document.querySelector('.kaloma-tableau-fiches tbody tr:not(.kaloma-espaceur)') && document.querySelector('.kaloma-espace-compteur')?.textContent?.includes(`${n} éléments`));
          return performance.now() - debut;
        }, [bouton, NB_FICHES]),
      );

      // Frappes dans la recherche, clics de tri, changements du filtre de statut.
      await mesurerTourEspace(page, mesures);

      // Retour au tableau de bord pour la prochaine ouverture.
      await page.getByRole('navigation', { name: 'Navigation principale' }).getByRole('button', { name: /Accueil/ }).first().click();
      await page.getByRole('heading', { name: /^Tableau de bord — / }).waitFor();
    }

    // Mémoire avec le module ouvert, après un ramasse-miettes.
    await page.locator(bouton).first().click();
    await page.locator('.kaloma-tableau-fiches tbody tr:not(.kaloma-espaceur)').first().waitFor();
    const tas = await tasUtilise(contexte, page);

    // Journal chaîné de N entrées (empreintes réelles), vérifié par le bouton de l'écran d'audit.
    await page.evaluate(async (n) => {
      const hex = (b) => [...new Uint8Array(b)].map((o) => o.toString(16).padStart(2, '0')).join('');
      const base = await new Promise((ok) => {
        const r = indexedDB.open('kaloma_com_kaloma_ptme');
        r.onsuccess = () => ok(r.result);
      });
      const existantes = await new Promise((ok) => {
        const r = base.transaction('journal').objectStore('journal').getAll();
        r.onsuccess = () => ok(r.result.sort((a, b) => (a.horodatage < b.horodatage ? -1 : a.horodatage > b.horodatage ? 1 : a.id < b.id ? -1 : 1)));
      });
      let precedent = existantes.at(-1)?.hash_courant ?? '0'.repeat(64);
      let ms = Date.parse(existantes.at(-1)?.horodatage ?? '2025-01-01T00:00:00.000Z');
      const entrees = [];
      for (let i = 0; i < n; i++) {
        ms += 1;
        const e = { id: crypto.randomUUID(), hash_precedent: precedent, horodatage: new Date(ms).toISOString(), utilisateur: 'bench', action: 'CREATION', cible: `dossiers_meres_ptme:${i}`, details: 'version=1' };
        const texte = [e.hash_precedent, e.horodatage, e.utilisateur, e.action, e.cible, e.details].join('|');
        e.hash_courant = hex(await crypto.subtle.digest('SHA-256', new TextEncoder().encode(texte)));
        precedent = e.hash_courant;
        entrees.push(e);
      }
      const tx = base.transaction('journal', 'readwrite');
      for (const e of entrees) tx.objectStore('journal').put(e);
      await new Promise((ok) => (tx.oncomplete = ok));
      base.close();
    }, NB_FICHES);
    await page.getByRole('navigation', { name: 'Navigation principale' }).getByRole('button', { name: /Audit/ }).first().click();
    const verifier = page.getByRole('button', { name: /Vérifier l'intégrité SHA-256/ });
    await verifier.waitFor();
    const debutVerification = Date.now();
    await verifier.click();
    await page.getByText(/^Chaîne SHA-256 intacte \(\d+ entrées\)\.$/).waitFor({ timeout: 600_000 });
    const verificationJournal = Date.now() - debutVerification;

    const r = arrondi;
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
      tas_js_mo: tas,
      verification_journal_ms: verificationJournal,
      brut_ms: Object.fromEntries(Object.entries(mesures).map(([k, v]) => [k, v.map(r)])),
    };
    console.log(JSON.stringify(resultat, null, 2));
  } finally {
    await nav.fermer();
  }
}

main().catch((e) => {
  console.error(e);
  process.exit(1);
});
