import { moduleParId } from '../../coeur/catalogue/modules';
import { echapperCelluleCsv } from '../../coeur/champs/csv';
import { pourcentage, type Cascade } from '../../coeur/suivi/cascade';
import { codePeriode, libellePeriode } from '../../coeur/suivi/periodes';
import { LIBELLES_MOTIFS, LIBELLES_NIVEAUX, type LigneRelance } from '../../coeur/suivi/relances';
import type { DocumentA4, StructureDocument } from '../pdf/types';

// Documents des relances et du rapport : tableaux A4 pour le moteur PDF, CSV, texte de rappel.

export function texteRetard(j: number | null): string {
  if (j === null) return '—';
  if (j < 0) return `dans ${-j} j`;
  return j === 0 ? "aujourd'hui" : `${j} j`;
}

export function documentRelances(lignes: readonly LigneRelance[], structure: StructureDocument, dateFr: string, filtre: string): DocumentA4 {
  return {
    titre: `Liste de relances du ${dateFr}${filtre ? ` — ${filtre}` : ''}`,
    reference: `${lignes.length} relance(s)`,
    dateDocument: dateFr,
    structure,
    entetes: ['Code', 'Motif', 'Raison', 'Niveau', 'Retard', 'Registre', 'Fait le / observations'],
    lignes: lignes.map((l) => [
      l.lienNonReconnu ? `${l.code} (lien non reconnu)` : l.code,
      LIBELLES_MOTIFS[l.motif],
      l.raison,
      LIBELLES_NIVEAUX[l.niveau],
      texteRetard(l.joursRetard),
      `${moduleParId(l.fiche.moduleId).nomCourt} · ${l.fiche.code}`,
      '',
    ]),
    alignements: ['left', 'left', 'left', 'left', 'right', 'left', 'left'],
    largeursColonnes: ['13%', '14%', '29%', '9%', '6%', '13%', '16%'],
    densiteTableau: 'normal',
    signable: false,
    orientation: 'landscape',
  };
}

function texteDenominateur(n: number | null): string {
  return n === null ? '—' : String(n);
}

function textePourcentage(p: number | null): string {
  return p === null ? '—' : `${p} %`;
}

export function titreRapport(cascade: Cascade): string {
  return `Cascade PTME — ${libellePeriode(cascade.periode)}`;
}

export function documentCascade(cascade: Cascade, structure: StructureDocument, dateFr: string): DocumentA4 {
  return {
    titre: titreRapport(cascade),
    reference: `Période ${codePeriode(cascade.periode)}`,
    dateDocument: dateFr,
    structure,
    entetes: ['Étape', 'Nombre', 'Sur', 'Base', '%'],
    lignes: cascade.etapes.map((e) => [
      e.libelle,
      String(e.numerateur.length),
      texteDenominateur(e.denominateur?.length ?? null),
      e.libelleDenominateur || '—',
      textePourcentage(pourcentage(e)),
    ]),
    alignements: ['left', 'right', 'right', 'left', 'right'],
    largeursColonnes: ['44%', '11%', '11%', '24%', '10%'],
    densiteTableau: 'normal',
    signable: true,
    orientation: 'portrait',
  };
}

/** CSV lisible (tableur) de la cascade : « ; », CR LF et BOM comme les autres exports de l'application. */
export function csvCascade(cascade: Cascade): string {
  const periode = codePeriode(cascade.periode);
  const lignes = [['Période', 'Étape', 'Nombre', 'Dénominateur', 'Base du dénominateur', 'Pourcentage', 'Fiches'].join(';')];
  for (const e of cascade.etapes) {
    const p = pourcentage(e);
    lignes.push(
      [periode, e.libelle, e.numerateur.length, e.denominateur?.length ?? '', e.libelleDenominateur, p ?? '', e.numerateur.map((r) => r.code).join(' ')]
        .map(echapperCelluleCsv)
        .join(';'),
    );
  }
  return `\uFEFF${lignes.join('\r\n')}`;
}

export const nomFichierRelances = (dateFr: string) => `relances-${dateFr.replace(/\//g, '-')}.pdf`;
export const nomFichierCascade = (c: Cascade, ext: 'pdf' | 'csv') => `cascade-ptme-${codePeriode(c.periode)}.${ext}`;
export const nomFichierDistrict = (c: Cascade, ext: 'json' | 'csv') => `district-valeurs-${codePeriode(c.periode)}.${ext}`;

/**
 * Rappel pour la mère-mentor : le code du dossier, le motif et la date, jamais de nom ni d'initiales
 * (le message quitte l'application par une messagerie tierce).
 */
export function texteRappel(ligne: LigneRelance, organisme: string): string {
  const motif = LIBELLES_MOTIFS[ligne.motif];
  return [
    `Bonjour, rappel de l'équipe ${organisme || 'PTME'}.`,
    `Dossier ${ligne.code} — ${motif}.`,
    ligne.raison + '.',
    "Merci de reprendre contact avec la maman et de nous dire quand c'est fait.",
  ].join('\n');
}
