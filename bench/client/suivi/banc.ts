// Page du banc : 10 000 fiches liées réparties sur les cinq tables, puis relances et cascade mesurées dans la page.
import { calculerCascade } from '../../../client/coeur/suivi/cascade';
import { numeroJour } from '../../../client/coeur/suivi/jours';
import { calculerRelances } from '../../../client/coeur/suivi/relances';
import type { Fiche, TablesModules } from '../../../client/coeur/suivi/liens';

const deux = (n: number) => String(n).padStart(2, '0');
const date = (j: number) => {
  const d = new Date(Date.UTC(2025, 0, 1) + j * 86_400_000);
  return `${deux(d.getUTCDate())}/${deux(d.getUTCMonth() + 1)}/${d.getUTCFullYear()}`;
};

/** Générateur pseudo-aléatoire fixe : le même jeu à chaque passage. */
function hasard(graine: number) {
  let x = graine;
  return () => ((x = (x * 1103515245 + 12345) % 2147483648) / 2147483648);
}

export function genererTables(total = 10_000): TablesModules {
  const h = hasard(42);
  const parTable = total / 5;
  const technique = (i: number, t: string): Fiche => ({ id: `${t}-${i}`, est_exemple: false, est_formation: false, modifie_le: '2026-11-01T08:00:00.000Z' });
  const code = (i: number) => `PTME-2026-${String(i).padStart(5, '0')}`;
  const jour = () => Math.floor(h() * 720);
  const meres = Array.from({ length: parTable }, (_, i) => ({
    ...technique(i, 'm'),
    code_patiente: code(i),
    date_inclusion: date(jour()),
    terme_prevu: date(jour()),
    statut: ['Suivi prénatal actif', 'Sous ARV stabilisée', 'À relancer', 'Accouchée — Suivi postnatal', 'Transférée'][Math.floor(h() * 5)],
  }));
  const dispensations = Array.from({ length: parTable }, (_, i) => {
    const j = jour();
    return {
      ...technique(i, 'd'),
      code_dispensation: `SUI-${i}`,
      dossier_patiente: `${code(Math.floor(h() * parTable * 1.02))} — Patiente`,
      date_dispensation: date(j),
      prochain_rdv_arv: date(j + 30),
      charge_virale_resultat: ['Indétectable (< 50 copies/mL)', 'Supprimée (< 1000 copies/mL)', 'Élevée (>= 1000 copies/mL)', 'En attente laboratoire', 'Pas de prélèvement à cette visite'][Math.floor(h() * 5)],
    };
  });
  const naissances = Array.from({ length: parTable }, (_, i) => ({
    ...technique(i, 'n'),
    code_naissance: `ACC-${i}`,
    dossier_mere: `${code(Math.floor(h() * parTable))} — Patiente`,
    date_accouchement: date(jour()),
    statut: ['Prophylaxie initiée < 6 h', 'Prophylaxie en cours', 'Prophylaxie achevée', 'Référé pédiatrie'][Math.floor(h() * 4)],
  }));
  const examens = Array.from({ length: parTable }, (_, i) => ({
    ...technique(i, 'e'),
    code_examen: `DEP-${i}`,
    identifiant_nourrisson: h() < 0.5 ? `Enfant de ${code(Math.floor(h() * parTable))}` : `ACC-${Math.floor(h() * parTable)}`,
    date_prelevement: date(jour()),
    type_test_pcr: ['PCR 1 précoce (6 semaines)', 'PCR 2 contrôle (9 mois)', 'Sérologie finale (18 mois — Sortie cohorte)', 'PCR de confirmation immédiate'][Math.floor(h() * 4)],
    statut: ['Négatif — Non infecté', 'En attente résultat labo', 'Sorti indemne à 18 mois', 'Positif — Mis sous ARV pédiatrique', 'Positif — ARV pédiatrique à débuter'][Math.floor(h() * 5)],
  }));
  const visites = Array.from({ length: parTable }, (_, i) => {
    const j = jour();
    return {
      ...technique(i, 'v'),
      code_visite: `OBS-${i}`,
      dossier_concerne: `${code(Math.floor(h() * parTable))} & bébé`,
      date_visite: date(j),
      prochaine_visite: date(j + 30),
      statut: ['Rétention active', 'RDV reprogrammé', 'Réintégrée aux soins', 'Clôture positive 18 mois'][Math.floor(h() * 4)],
    };
  });
  return {
    dossiers_meres_ptme: meres,
    suivi_arv_grossesse: dispensations,
    accouchement_prophylaxie: naissances,
    depistage_pcr_nourrisson: examens,
    observance_visites_communaute: visites,
  };
}

function mediane(v: number[]): number {
  const t = [...v].sort((a, b) => a - b);
  return t.length % 2 ? t[(t.length - 1) / 2] : (t[t.length / 2 - 1] + t[t.length / 2]) / 2;
}

/**
 * Mesures en millisecondes. Chaque passage part d'un objet de tables neuf (comme à l'ouverture d'un écran, la base
 * liée est reconstruite) : liste du jour, puis cascade du mois et du trimestre. Puis, à part, un changement de période
 * du rapport sur des tables déjà liées.
 */
export function mesurer(repetitions: number, total = 10_000) {
  const source = genererTables(total);
  const aujourdhui = numeroJour('13/12/2026')!;
  const relances: number[] = [];
  const cascades: number[] = [];
  const ensemble: number[] = [];
  const changementPeriode: number[] = [];
  let lignes = 0;
  let inscrites = 0;
  for (let i = 0; i < repetitions; i++) {
    const tables = { ...source };
    const t0 = performance.now();
    lignes = calculerRelances(tables, aujourdhui).lignes.length;
    const t1 = performance.now();
    inscrites = calculerCascade(tables, { type: 'mois', annee: 2026, mois: 11 })!.etapes[0].numerateur.length;
    calculerCascade(tables, { type: 'trimestre', annee: 2026, trimestre: 4 });
    const t2 = performance.now();
    calculerCascade(tables, { type: 'mois', annee: 2026, mois: 1 + (i % 12) });
    const t3 = performance.now();
    relances.push(t1 - t0);
    cascades.push(t2 - t1);
    ensemble.push(t2 - t0);
    changementPeriode.push(t3 - t2);
  }
  return {
    fiches: total,
    lignes,
    inscrites,
    relances: mediane(relances),
    cascades: mediane(cascades),
    ensemble: mediane(ensemble),
    changementPeriode: mediane(changementPeriode),
    pire: Math.max(...ensemble),
    premier: ensemble[0],
  };
}

(window as unknown as { bancSuivi: { mesurer: typeof mesurer } }).bancSuivi = { mesurer };
document.body.dataset.pret = '1';
