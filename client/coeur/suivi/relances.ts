import { module1, module2, module3, module4, module5 } from '../catalogue/modules';
import type { DefinitionModule } from '../catalogue/types';
import { numeroJour, numeroJourIso, texteJour } from './jours';
import { codeDuLien, construireBase, refFiche, type BaseSuivi, type Fiche, type LienNonReconnu, type OptionsSuivi, type RefFiche, type TablesModules } from './liens';
import { options } from './options';

// Liste de relances du jour : ce qui est dû ou en retard, calculé des cinq tables pour une date « aujourd'hui ».

export type MotifRelance = 'arv' | 'psychosocial' | 'accouchement' | 'pcr' | 'laboratoire' | 'charge_virale' | 'a_relancer';

export const LIBELLES_MOTIFS: Readonly<Record<MotifRelance, string>> = {
  arv: 'Renouvellement ARV en retard',
  psychosocial: 'Suivi psychosocial en retard',
  accouchement: 'Accouchement attendu',
  pcr: 'PCR du nourrisson non faite',
  laboratoire: 'Résultat de laboratoire attendu',
  charge_virale: 'Charge virale élevée',
  a_relancer: 'Mère à relancer',
};

export const ORDRE_MOTIFS: readonly MotifRelance[] = ['arv', 'psychosocial', 'accouchement', 'pcr', 'laboratoire', 'charge_virale', 'a_relancer'];

/** Délais de la liste (jours). */
export const DELAIS = Object.freeze({ accouchementAVenir: 14, pcrAgeJours: 42, laboratoireJours: 30 });

export interface LigneRelance {
  motif: MotifRelance;
  /** Code de la personne suivie : N° cohorte de la mère, ou code lu dans le lien quand il n'est pas reconnu. */
  code: string;
  /** Raison en français, avec la date qui la fonde. */
  raison: string;
  /** Jours de retard (négatif : l'échéance est à venir) ; `null` quand aucune date ne fonde la relance. */
  joursRetard: number | null;
  /** La fiche à ouvrir pour agir. */
  fiche: RefFiche;
  /** Le lien vers le dossier mère n'a pas été reconnu. */
  lienNonReconnu: boolean;
}

export interface ListeRelances {
  lignes: LigneRelance[];
  nonReconnus: LienNonReconnu[];
  /** Fiches écartées parce qu'une date utile est vide ou impossible. */
  datesIllisibles: RefFiche[];
}

const STATUT_TRANSFEREE = options(module1, 'statut')[4];
const STATUT_A_RELANCER = options(module1, 'statut')[2];
const CV_ELEVEE = options(module2, 'charge_virale_resultat')[2];
const CV_ATTENTE = options(module2, 'charge_virale_resultat')[3];
const CV_CONNUS = new Set(options(module2, 'charge_virale_resultat').slice(0, 3));
const CLOTURE_PSY = options(module5, 'statut')[3];
const PCR_TYPES = new Set([0, 1, 3].map((i) => options(module4, 'type_test_pcr')[i]));
const LABO_ATTENTE = options(module4, 'statut')[1];

function jours(n: number): string {
  return `${n} jour${Math.abs(n) > 1 ? 's' : ''}`;
}

/** Clé de regroupement d'une fiche liée : la mère reconnue, sinon le code lu, sinon la fiche elle-même. */
function cleGroupe(base: BaseSuivi, fiche: Fiche, champ: string): { cle: string; code: string; reconnu: boolean } {
  const mere = base.mereDe.get(fiche);
  if (mere) return { cle: mere, code: mere, reconnu: true };
  const lu = codeDuLien(fiche[champ]);
  return { cle: lu ? `?${lu}` : `#${String(fiche.id)}`, code: lu || String(fiche[champ] ?? '').trim() || '—', reconnu: false };
}

/** La fiche la plus récente de chaque groupe selon une date (à égalité : la dernière modifiée). */
function dernieresParGroupe(base: BaseSuivi, fiches: readonly Fiche[], champLien: string, champDate: string, module: DefinitionModule, illisibles: RefFiche[]) {
  const groupes = new Map<string, { fiche: Fiche; jour: number; code: string; reconnu: boolean }>();
  for (const f of fiches) {
    const jour = numeroJour(f[champDate]);
    if (jour === null) {
      illisibles.push(refFiche(module, f));
      continue;
    }
    const g = cleGroupe(base, f, champLien);
    const actuelle = groupes.get(g.cle);
    if (!actuelle || jour > actuelle.jour || (jour === actuelle.jour && String(f.modifie_le ?? '') > String(actuelle.fiche.modifie_le ?? ''))) {
      groupes.set(g.cle, { fiche: f, jour, code: g.code, reconnu: g.reconnu });
    }
  }
  return [...groupes.values()];
}

function estTransferee(base: BaseSuivi, code: string): boolean {
  return base.merParCode.get(code)?.statut === STATUT_TRANSFEREE;
}

export function calculerRelances(tables: TablesModules, aujourdhui: number, opts: OptionsSuivi = {}): ListeRelances {
  const base = construireBase(tables, opts);
  const lignes: LigneRelance[] = [];
  const illisibles: RefFiche[] = [];
  const ajouter = (l: Omit<LigneRelance, 'lienNonReconnu'> & { lienNonReconnu?: boolean }) => lignes.push({ lienNonReconnu: false, ...l });

  // Dernière dispensation de chaque patiente : renouvellement dépassé, résultat de charge virale attendu.
  for (const d of dernieresParGroupe(base, base.dispensations, 'dossier_patiente', 'date_dispensation', module2, illisibles)) {
    if (d.reconnu && estTransferee(base, d.code)) continue;
    const commun = { code: d.code, fiche: refFiche(module2, d.fiche), lienNonReconnu: !d.reconnu };
    const rdv = numeroJour(d.fiche.prochain_rdv_arv);
    if (rdv === null) illisibles.push(commun.fiche);
    else if (rdv < aujourdhui) {
      ajouter({ ...commun, motif: 'arv', joursRetard: aujourdhui - rdv, raison: `Renouvellement ARV prévu le ${texteJour(rdv)} non fait (${jours(aujourdhui - rdv)} de retard)` });
    }
    if (d.fiche.charge_virale_resultat === CV_ATTENTE && aujourdhui - d.jour > DELAIS.laboratoireJours) {
      const retard = aujourdhui - d.jour - DELAIS.laboratoireJours;
      ajouter({ ...commun, motif: 'laboratoire', joursRetard: retard, raison: `Charge virale prélevée le ${texteJour(d.jour)} : résultat attendu depuis plus de 30 jours` });
    }
  }

  // Dernier résultat connu de charge virale de chaque patiente (un prélèvement en attente ne l'efface pas).
  const resultats = base.dispensations.filter((d) => CV_CONNUS.has(String(d.charge_virale_resultat)));
  for (const d of dernieresParGroupe(base, resultats, 'dossier_patiente', 'date_dispensation', module2, [])) {
    if (d.fiche.charge_virale_resultat !== CV_ELEVEE || (d.reconnu && estTransferee(base, d.code))) continue;
    ajouter({
      code: d.code,
      fiche: refFiche(module2, d.fiche),
      lienNonReconnu: !d.reconnu,
      motif: 'charge_virale',
      joursRetard: aujourdhui - d.jour,
      raison: `Dernière charge virale élevée (≥ 1000 copies/mL) le ${texteJour(d.jour)}`,
    });
  }

  // Dernière visite de chaque couple mère-enfant dont le prochain suivi est passé (couple clôturé : plus rien à faire).
  for (const v of dernieresParGroupe(base, base.visites, 'dossier_concerne', 'date_visite', module5, illisibles)) {
    if (v.fiche.statut === CLOTURE_PSY || (v.reconnu && estTransferee(base, v.code))) continue;
    const prochaine = numeroJour(v.fiche.prochaine_visite);
    if (prochaine === null) illisibles.push(refFiche(module5, v.fiche));
    else if (prochaine < aujourdhui) {
      ajouter({
        code: v.code,
        fiche: refFiche(module5, v.fiche),
        lienNonReconnu: !v.reconnu,
        motif: 'psychosocial',
        joursRetard: aujourdhui - prochaine,
        raison: `Suivi psychosocial prévu le ${texteJour(prochaine)} non fait (${jours(aujourdhui - prochaine)} de retard)`,
      });
    }
  }

  // Mères : terme dans les 14 jours (ou dépassé) sans accouchement enregistré, et statut « À relancer ».
  const meresAccouchees = new Set<string>();
  for (const n of base.naissances) {
    const code = base.mereDe.get(n);
    if (code) meresAccouchees.add(code);
  }
  for (const m of base.meres) {
    const ref = refFiche(module1, m);
    if (m.statut === STATUT_A_RELANCER) {
      const depuis = numeroJourIso(m.modifie_le);
      ajouter({
        code: ref.code,
        fiche: ref,
        motif: 'a_relancer',
        joursRetard: depuis === null ? null : aujourdhui - depuis,
        raison: depuis === null ? 'Dossier marqué « À relancer »' : `Dossier marqué « À relancer » (fiche modifiée le ${texteJour(depuis)})`,
      });
    }
    if (m.statut === STATUT_TRANSFEREE || meresAccouchees.has(ref.code.toUpperCase())) continue;
    const terme = numeroJour(m.terme_prevu);
    if (terme === null) illisibles.push(ref);
    else if (terme - aujourdhui <= DELAIS.accouchementAVenir) {
      const ecart = aujourdhui - terme;
      const raison =
        ecart > 0
          ? `Terme prévu le ${texteJour(terme)} dépassé de ${jours(ecart)}, aucun accouchement enregistré`
          : ecart === 0
            ? `Terme prévu aujourd'hui (${texteJour(terme)}), aucun accouchement enregistré`
            : `Accouchement attendu le ${texteJour(terme)}, dans ${jours(-ecart)}`;
      ajouter({ code: ref.code, fiche: ref, motif: 'accouchement', joursRetard: ecart, raison });
    }
  }

  // Nourrissons de 6 semaines ou plus sans PCR : l'examen désigne la naissance par son N° accouchement, ou la mère.
  const naissancesTestees = new Set<Fiche>();
  const meresTestees = new Set<string>();
  for (const e of base.examens) {
    if (!PCR_TYPES.has(String(e.type_test_pcr))) continue;
    const n = base.naissanceDe.get(e);
    if (n) naissancesTestees.add(n);
    else {
      const code = base.mereDe.get(e);
      if (code) meresTestees.add(code);
    }
  }
  for (const n of base.naissances) {
    const naissance = numeroJour(n.date_accouchement);
    const ref = refFiche(module3, n);
    if (naissance === null) {
      illisibles.push(ref);
      continue;
    }
    const codeMere = base.mereDe.get(n);
    if (naissancesTestees.has(n) || (codeMere && meresTestees.has(codeMere))) continue;
    const sixSemaines = naissance + DELAIS.pcrAgeJours;
    if (sixSemaines > aujourdhui) continue;
    ajouter({
      code: codeMere ? `${ref.code} (${codeMere})` : ref.code,
      fiche: ref,
      lienNonReconnu: !codeMere,
      motif: 'pcr',
      joursRetard: aujourdhui - sixSemaines,
      raison: `Né le ${texteJour(naissance)} : 6 semaines atteintes le ${texteJour(sixSemaines)}, aucune PCR enregistrée`,
    });
  }

  // Prélèvements d'enfant encore « en attente » plus de 30 jours après.
  for (const e of base.examens) {
    if (e.statut !== LABO_ATTENTE) continue;
    const prelevement = numeroJour(e.date_prelevement);
    const ref = refFiche(module4, e);
    if (prelevement === null) {
      illisibles.push(ref);
      continue;
    }
    if (aujourdhui - prelevement <= DELAIS.laboratoireJours) continue;
    const codeMere = base.mereDe.get(e);
    ajouter({
      code: codeMere ?? (codeDuLien(e.identifiant_nourrisson) || ref.code),
      fiche: ref,
      lienNonReconnu: !codeMere && !base.naissanceDe.has(e),
      motif: 'laboratoire',
      joursRetard: aujourdhui - prelevement - DELAIS.laboratoireJours,
      raison: `${String(e.type_test_pcr ?? 'Prélèvement')} prélevé le ${texteJour(prelevement)} : résultat attendu depuis plus de 30 jours`,
    });
  }

  lignes.sort(comparerLignes);
  const vues = new Set<string>();
  const datesIllisibles = illisibles.filter((r) => !vues.has(`${r.moduleId}|${r.id}`) && vues.add(`${r.moduleId}|${r.id}`) !== undefined);
  return { lignes, nonReconnus: base.nonReconnus, datesIllisibles };
}

const collation = new Intl.Collator('fr');

/** Les plus en retard d'abord, puis l'ordre des motifs, puis le code. */
export function comparerLignes(a: LigneRelance, b: LigneRelance): number {
  const ra = a.joursRetard ?? Number.NEGATIVE_INFINITY;
  const rb = b.joursRetard ?? Number.NEGATIVE_INFINITY;
  if (ra !== rb) return rb - ra;
  const m = ORDRE_MOTIFS.indexOf(a.motif) - ORDRE_MOTIFS.indexOf(b.motif);
  return m !== 0 ? m : collation.compare(a.code, b.code);
}

export function compterParMotif(lignes: readonly LigneRelance[]): Record<MotifRelance, number> {
  const n = Object.fromEntries(ORDRE_MOTIFS.map((m) => [m, 0])) as Record<MotifRelance, number>;
  for (const l of lignes) n[l.motif]++;
  return n;
}
