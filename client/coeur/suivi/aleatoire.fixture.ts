// Cohorte aléatoire du banc des relances : le même jeu à chaque appel (graine fixe), à toute taille. Le banc la
// mesure ; un test garde la sortie des relances et de la cascade sur une petite taille.
import { calculerCascade } from './cascade';
import type { Fiche, RefFiche, TablesModules } from './liens';
import type { Periode } from './periodes';
import { calculerRelances } from './relances';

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

/** Sortie complète des relances et des cascades, une ligne de texte par élément (un écart se lit dans le diff). */
export function sortieComplete(tables: TablesModules, aujourdhui: number, periodes: readonly Periode[]) {
  const r = calculerRelances(tables, aujourdhui);
  const ref = (f: RefFiche) => `${f.moduleId}|${f.id}|${f.code}`;
  return {
    lignes: r.lignes.map((l) => `${l.motif}|${l.code}|${l.joursRetard}|${l.niveau}|${ref(l.fiche)}|${l.lienNonReconnu ? 1 : 0}|${l.raison}`),
    nonReconnus: r.nonReconnus.map((l) => `${ref(l)}|${l.champ}|${l.texte}`),
    datesIllisibles: r.datesIllisibles.map(ref),
    cascades: periodes.map((p) =>
      (calculerCascade(tables, p)?.etapes ?? []).map((e) => `${e.cle} : ${e.numerateur.map((f) => f.id).join(' ')} / ${e.denominateur?.map((f) => f.id).join(' ') ?? '—'}`),
    ),
  };
}
