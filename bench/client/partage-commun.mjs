// Pièces communes des bancs du partage (Chromium et vraie fenêtre) : fiches semées, outils de la page, mesures de l'espace.
// Tout ce qui s'exécute dans la page passe par `page.evaluate(fonction, argument)` : Playwright, ou l'adaptateur WebDriver.
import { pbkdf2Sync, randomBytes } from 'node:crypto';
import { arrondi, mediane, mesurerTourEspace } from './outils.mjs';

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

export async function mesurerEspace(page) {
  const r = { frappe: [], tri: [], filtre: [] };
  for (let k = 0; k < 3; k++) await mesurerTourEspace(page, r);
  return { frappe: arrondi(mediane(r.frappe)), tri: arrondi(mediane(r.tri)), filtre: arrondi(mediane(r.filtre)), frappeMax: arrondi(Math.max(...r.frappe)) };
}

/**
 * Le collaborateur « banc » (PIN 123456, mot de passe « motdepasse ») se connecte au serveur du poste et change ses
 * secrets comme à la première connexion. Rend `post(chemin, corps, jeton)` et le jeton de session.
 */
export async function connecterCollaborateur(base) {
  const post = async (chemin, corps, jeton) =>
    (await fetch(base + chemin, { method: 'POST', headers: { 'Content-Type': 'application/json', ...(jeton ? { Authorization: `Bearer ${jeton}` } : {}) }, body: JSON.stringify(corps) })).json();
  const sel = (await (await fetch(`${base}/api/wifi/salt?identifiant=banc`)).json()).sel_hex;
  const h = (s, x) => pbkdf2Sync(s, Buffer.from(x, 'hex'), 600000, 32, 'sha256').toString('hex');
  const ns = randomBytes(16).toString('hex');
  const { token } = await post('/api/wifi/login', { identifiant: 'banc', pin_hash_hex: h('123456', sel), mot_de_passe_hash_hex: h('motdepasse', sel), nouveau_sel_hex: ns, nouveau_pin_hash_hex: h('654321', ns), nouveau_mdp_hash_hex: h('motdepasse2', ns), device_label: 'Banc' });
  if (!token) throw new Error('connexion du collaborateur refusée');
  return { post, token };
}
