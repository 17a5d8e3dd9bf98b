// Pièces communes des bancs du partage (Chromium et vraie fenêtre) : fiches semées, outils de la page, mesures de l'espace.
// Tout ce qui s'exécute dans la page passe par `page.evaluate(fonction, argument)` : Playwright, ou l'adaptateur WebDriver.
import { arrondi, mediane } from './outils.mjs';

/** 10 000 fiches réparties sur les cinq modules (6 000 dans le premier). */
export const REPARTITION = { dossiers_meres_ptme: 6000, suivi_arv_grossesse: 1000, accouchement_prophylaxie: 1000, depistage_pcr_nourrisson: 1000, observance_visites_communaute: 1000 };

/** Dans la page : écrit les fiches directement dans la base du navigateur (sans journal, comme un état déjà établi). */
export async function semerFiches(repartition) {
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
}

export const OUTILS_PAGE = `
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

export async function mesurerEspace(page) {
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

