// Mesure de la liste d'un module avec N fiches (10 000 par défaut), dans le vrai Chromium et un profil persistant neuf,
// puis la vérification d'un journal chaîné de N entrées.
// Usage : (cd client && npm run build) puis `node bench/client/espace-liste.mjs [répétitions] [fiches] [--lent 4]`.
// Croissance : `bench/client/croissance.sh` lance 1 000, 10 000 et 50 000 fiches.
// Base de comparaison, mesurée dans la même session : getAll IndexedDB brut + tableau HTML statique de toutes les lignes.
// `--lent F` : chaque mesure est refaite dans la même session avec le processeur de la page ralenti F fois
// (Emulation.setCPUThrottlingRate, la façon habituelle d'imiter un vieux poste) ; deux colonnes, normale et ralentie.
import { OUTILS_PAGE, arrondi, entrerCommeProprietaire, mediane, mesurerTourEspace, ouvrirNavigateur, tasUtilise } from './outils.mjs';

const options = process.argv.slice(2);
const iLent = options.indexOf('--lent');
const LENT = iLent >= 0 ? Number(options[iLent + 1]) : 0;
if (iLent >= 0) options.splice(iLent, 2);
if (iLent >= 0 && !(LENT > 1)) throw new Error('--lent attend un facteur supérieur à 1, par exemple --lent 4');
const REPETITIONS = Number(options[0] ?? 7);
const NB_FICHES = Number(options[1] ?? 10_000);
// Vingt frappes de suite : treize caractères ajoutés (la recherche ne fait que s'allonger), puis sept effacés.
const SAISIE = 'charge virale';
const FRAPPES = [...[...SAISIE].map((_, i) => SAISIE.slice(0, i + 1)), ...Array.from({ length: 7 }, (_, i) => SAISIE.slice(0, SAISIE.length - 1 - i))];

const centile = (v, p) => {
  const t = [...v].sort((a, b) => a - b);
  return t[Math.min(t.length - 1, Math.ceil((p / 100) * t.length) - 1)];
};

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

    const cdp = await contexte.newCDPSession(page);
    const colonnes = [];
    for (const facteur of LENT ? [1, LENT] : [1]) {
      // Page rechargée au rythme de la colonne : le démarrage lit les tables (comptages, relances du jour, listes
      // gardées pour la page) ; rien n'est gardé d'avant.
      await cdp.send('Emulation.setCPUThrottlingRate', { rate: facteur });
      const debutDemarrage = Date.now();
      await page.reload();
      await page.getByRole('heading', { name: /^Tableau de bord — / }).waitFor({ timeout: 600_000 });
      const tableauDeBord = Date.now() - debutDemarrage;
      await page.evaluate(OUTILS_PAGE);
      await tableauDeBordPose(page);
      const demarrage = { demarrage_tableau_de_bord: tableauDeBord, demarrage_relances_posees: Date.now() - debutDemarrage };
      colonnes.push({ facteur, ...demarrage, ...(await mesurerColonne(page, contexte)) });
      console.error(`colonne ×${facteur} :`, JSON.stringify({ ...demarrage, ...colonnes.at(-1).mediane_ms }));
      await cdp.send('Emulation.setCPUThrottlingRate', { rate: 1 });
    }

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
    // Chaque vérification dans un écran d'audit neuf (passage par l'accueil) : le message attendu est le sien.
    const navigation = page.getByRole('navigation', { name: 'Navigation principale' });
    for (const colonne of colonnes) {
      await navigation.getByRole('button', { name: /Accueil/ }).first().click();
      await page.getByRole('heading', { name: /^Tableau de bord — / }).waitFor();
      await navigation.getByRole('button', { name: /Audit/ }).first().click();
      const verifier = page.getByRole('button', { name: /Vérifier l'intégrité SHA-256/ });
      await verifier.waitFor();
      await cdp.send('Emulation.setCPUThrottlingRate', { rate: colonne.facteur });
      const debutVerification = Date.now();
      await verifier.click();
      await page.getByText(/^Chaîne SHA-256 intacte \(\d+ entrées\)\.$/).waitFor({ timeout: 600_000 });
      colonne.verification_journal_ms = Date.now() - debutVerification;
      await cdp.send('Emulation.setCPUThrottlingRate', { rate: 1 });
    }

    const resultat = {
      fiches: NB_FICHES,
      repetitions: REPETITIONS,
      charge: (await import('node:os')).loadavg().map(arrondi),
      colonnes: colonnes.map(({ mesures, ...c }) => ({ ...c, brut_ms: Object.fromEntries(Object.entries(mesures).map(([k, v]) => [k, v.map(arrondi)])) })),
    };
    console.log(JSON.stringify(resultat, null, 2));
  } finally {
    await nav.fermer();
  }
}

/**
 * Le tableau de bord a fini son propre travail (relances du jour comptées) : l'ouverture mesurée n'attend pas
 * derrière lui.
 */
async function tableauDeBordPose(page) {
  await page.waitForFunction(() => {
    const v = document.querySelector('.kaloma-accueil-relances .kaloma-indicateur-valeur');
    return !v || v.textContent !== '…';
  }, null, { timeout: 600_000 });
}

/** Les mesures d'une colonne (processeur normal ou ralenti) : REPETITIONS tours, puis le tas avec le module ouvert. */
async function mesurerColonne(page, contexte) {
  const mesures = { base: [], ouverture: [], premiere_ligne: [], frappe: [], tri: [], filtre: [], frappes20: [] };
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
    // Deux temps : première ligne peinte, puis liste complète (lignes, compte, plus rien en calcul).
    const [ligne, complete] = await page.evaluate(async ([selecteur, n]) => {
      const debut = performance.now();
      document.querySelector(selecteur).click();
      await window.__attendre(() => document.querySelector('.kaloma-tableau-fiches tbody tr:not(.kaloma-espaceur)'));
      const ligne = performance.now() - debut;
      await window.__attendre(() => document.querySelector('.kaloma-tableau-fiches tbody tr:not(.kaloma-espaceur)') && document.querySelector('.kaloma-espace-compteur')?.textContent?.includes(`${n} éléments`) && window.__listePrete());
      return [ligne, performance.now() - debut];
    }, [bouton, NB_FICHES]);
    mesures.premiere_ligne.push(ligne);
    mesures.ouverture.push(complete);

    // Frappes dans la recherche, clics de tri, changements du filtre de statut.
    await mesurerTourEspace(page, mesures);

    // Retour au tableau de bord pour la prochaine ouverture.
    await page.getByRole('navigation', { name: 'Navigation principale' }).getByRole('button', { name: /Accueil/ }).first().click();
    await page.getByRole('heading', { name: /^Tableau de bord — / }).waitFor();
    await tableauDeBordPose(page);
  }

  // Mémoire avec le module ouvert, après un ramasse-miettes.
  await page.locator(bouton).first().click();
  await page.locator('.kaloma-tableau-fiches tbody tr:not(.kaloma-espaceur)').first().waitFor();

  // Vingt frappes de suite dans la recherche (module ouvert, tri par défaut).
  await page.locator('input[type=search]').waitFor();
  for (let k = 0; k < Math.max(1, Math.floor(REPETITIONS / 2)); k++) {
    const durees = await page.evaluate(async (frappes) => {
      const champ = document.querySelector('input[type=search]');
      window.__saisir(champ, '');
      await window.__attendre(() => true);
      const r = [];
      for (const v of frappes) {
        const debut = performance.now();
        window.__saisir(champ, v);
        await window.__attendre(window.__listePrete);
        r.push(performance.now() - debut);
      }
      window.__saisir(champ, '');
      await window.__attendre(() => true);
      return r;
    }, FRAPPES);
    mesures.frappes20.push(...durees);
  }
  const tas = await tasUtilise(contexte, page);
  await page.getByRole('navigation', { name: 'Navigation principale' }).getByRole('button', { name: /Accueil/ }).first().click();
  await page.getByRole('heading', { name: /^Tableau de bord — / }).waitFor();
  const r = arrondi;
  return {
    mesures,
    mediane_ms: {
      base_getAll_tableau_statique: r(mediane(mesures.base)),
      ouverture_module: r(mediane(mesures.ouverture)),
      // Première ouverture après rechargement (la table a été lue au démarrage, l'ordre et les sommes sont à faire
      // s'ils ne l'ont pas été au repos).
      ouverture_froide: r(mesures.ouverture[0]),
      ouverture_froide_premiere_ligne: r(mesures.premiere_ligne[0]),
      frappe_recherche: r(mediane(mesures.frappe)),
      frappes20_mediane: r(mediane(mesures.frappes20)),
      frappes20_p90: r(centile(mesures.frappes20, 90)),
      clic_tri: r(mediane(mesures.tri)),
      changement_filtre: r(mediane(mesures.filtre)),
    },
    ratio_ouverture_sur_base: r((mediane(mesures.ouverture) / mediane(mesures.base)) * 100) / 100,
    tas_js_mo: tas,
  };
}

main().catch((e) => {
  console.error(e);
  process.exit(1);
});
