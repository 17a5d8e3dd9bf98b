// Rotation des sauvegardes automatiques : on garde la plus récente de chacun des 7 derniers jours sauvegardés,
// puis, parmi les plus anciennes, la plus récente de chacune des 4 dernières semaines ; le reste est supprimé.
// Les noms portent la date et l'heure locales : leur ordre alphabétique est l'ordre chronologique.

export const JOURS_GARDES = 7;
export const SEMAINES_GARDEES = 4;

const MODELE_NOM = /^ptm-sauvegarde-auto-(\d{4})(\d{2})(\d{2})-(\d{2})(\d{2})(\d{2})\.kaloma\.json$/;

const deux = (n: number) => String(n).padStart(2, '0');

/** Nom d'une sauvegarde automatique, horodaté à l'heure locale (le jour de la rotation est le jour du poste). */
export function nomSauvegardeAuto(instant: Date): string {
  const d = instant;
  return `ptm-sauvegarde-auto-${d.getFullYear()}${deux(d.getMonth() + 1)}${deux(d.getDate())}-${deux(d.getHours())}${deux(d.getMinutes())}${deux(d.getSeconds())}.kaloma.json`;
}

/** Jour "AAAAMMJJ" d'un nom de sauvegarde automatique, ou null si le nom n'en est pas un. */
function jourDuNom(nom: string): { jour: string; semaine: string } | null {
  const m = MODELE_NOM.exec(nom);
  if (!m) return null;
  const [annee, mois, jour] = [Number(m[1]), Number(m[2]), Number(m[3])];
  return { jour: `${m[1]}${m[2]}${m[3]}`, semaine: semaineIso(annee, mois, jour) };
}

/** Semaine ISO 8601 ("AAAA-Snn", semaines du lundi au dimanche). */
export function semaineIso(annee: number, mois: number, jour: number): string {
  const date = new Date(Date.UTC(annee, mois - 1, jour));
  const jourSemaine = date.getUTCDay() || 7;
  date.setUTCDate(date.getUTCDate() + 4 - jourSemaine); // le jeudi de la même semaine
  const debutAnnee = Date.UTC(date.getUTCFullYear(), 0, 1);
  const numero = Math.ceil(((date.getTime() - debutAnnee) / 86_400_000 + 1) / 7);
  return `${date.getUTCFullYear()}-S${deux(numero)}`;
}

/** Noms à supprimer parmi ceux du dossier ; un nom qui n'est pas celui d'une sauvegarde automatique n'y figure jamais. */
export function sauvegardesASupprimer(noms: readonly string[]): string[] {
  const automatiques = noms.flatMap((nom) => {
    const j = jourDuNom(nom);
    return j ? [{ nom, ...j }] : [];
  });
  automatiques.sort((a, b) => (a.nom < b.nom ? 1 : a.nom > b.nom ? -1 : 0));
  const gardes = new Set<string>();
  const jours = new Set<string>();
  const semaines = new Set<string>();
  let plusAncienJourGarde = '';
  for (const s of automatiques) {
    if (jours.size < JOURS_GARDES && !jours.has(s.jour)) {
      jours.add(s.jour);
      gardes.add(s.nom);
      plusAncienJourGarde = s.jour;
    } else if (jours.size >= JOURS_GARDES && s.jour < plusAncienJourGarde && semaines.size < SEMAINES_GARDEES && !semaines.has(s.semaine)) {
      semaines.add(s.semaine);
      gardes.add(s.nom);
    }
  }
  return automatiques.filter((s) => !gardes.has(s.nom)).map((s) => s.nom);
}
