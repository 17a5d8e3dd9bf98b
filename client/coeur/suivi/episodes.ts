import { codeNormalise, idAvant, type BaseSuivi, type Fiche, type NaissanceDatee } from './liens';
import { numeroJour } from './jours';
import { mereAccouchee, mereCloturee } from './options';

// Grossesses d'une même mère : ses dossiers (même N° cohorte) regroupés en épisodes par leurs dates d'inclusion et
// de terme. Une femme revenue pour une nouvelle grossesse a un nouvel épisode ; un statut de clôture (transférée,
// décédée, perdue de vue confirmée) ne ferme que le sien. Tout ordre ici vient des dates puis des identifiants,
// jamais de l'ordre de stockage.

export interface Episode {
  code: string;
  /** Dossiers de l'épisode, du plus ancien au plus récent. */
  fiches: Fiche[];
  /** Le premier dossier : celui qui représente la femme dans la cascade. */
  premiere: Fiche;
  /** Le dossier le plus récent : son statut est celui de l'épisode. */
  derniere: Fiche;
  /** Première date d'inclusion lisible. */
  inclusion: number | null;
  /** Terme prévu du dossier le plus récent qui en a un lisible. */
  terme: number | null;
  /** Début de l'épisode (inclusion ou conception estimée, la plus tôt) ; fin : veille de l'épisode suivant. */
  debut: number;
  fin: number;
  /** Naissances de cette grossesse, par date croissante. */
  naissances: NaissanceDatee[];
  cloture: boolean;
  accouchee: boolean;
}

/** Une grossesse dure au plus 280 jours avant le terme. */
const GROSSESSE_JOURS = 280;
/** Deux termes à moins de 60 jours l'un de l'autre : la même grossesse saisie deux fois (ou réinscrite). */
const MEME_GROSSESSE_JOURS = 60;

function comparerDossiers(a: Fiche, b: Fiche): number {
  const ia = numeroJour(a.date_inclusion) ?? Infinity;
  const ib = numeroJour(b.date_inclusion) ?? Infinity;
  if (ia !== ib) return ia - ib;
  const ma = String(a.modifie_le ?? '');
  const mb = String(b.modifie_le ?? '');
  if (ma !== mb) return ma < mb ? -1 : 1;
  return idAvant(a, b) ? -1 : idAvant(b, a) ? 1 : 0;
}

function comparerEpisodes(a: Episode, b: Episode): number {
  return a.debut - b.debut || (idAvant(a.premiere, b.premiere) ? -1 : 1);
}

const AUCUNE: readonly NaissanceDatee[] = [];

/** `codes` : le N° cohorte normalisé de chaque dossier de `base.meres`, quand il est déjà lu. */
export function grouperEpisodes(base: BaseSuivi, codes?: readonly string[]): void {
  const parCode = new Map<string, Fiche[]>();
  for (let i = 0; i < base.meres.length; i++) {
    const m = base.meres[i];
    const code = codes ? codes[i] : codeNormalise(m.code_patiente);
    if (!code) continue;
    const liste = parCode.get(code);
    if (liste) liste.push(m);
    else parCode.set(code, [m]);
  }
  for (const [code, dossiers] of parCode) {
    if (dossiers.length > 1) dossiers.sort(comparerDossiers);
    const episodes: Episode[] = [];
    for (const m of dossiers) {
      const inclusion = numeroJour(m.date_inclusion);
      const terme = numeroJour(m.terme_prevu);
      const courant = episodes[episodes.length - 1];
      const meme =
        courant !== undefined &&
        (terme !== null && courant.terme !== null
          ? Math.abs(terme - courant.terme) <= MEME_GROSSESSE_JOURS
          : inclusion === null || courant.terme === null || inclusion <= courant.terme + 42);
      const debutFiche = Math.min(inclusion ?? Infinity, terme === null ? Infinity : terme - GROSSESSE_JOURS);
      if (meme) {
        courant.fiches.push(m);
        courant.derniere = m;
        if (terme !== null) courant.terme = terme;
        if (courant.inclusion === null) courant.inclusion = inclusion;
        courant.debut = Math.min(courant.debut, debutFiche);
      } else {
        episodes.push({ code, fiches: [m], premiere: m, derniere: m, inclusion, terme, debut: debutFiche, fin: Infinity, naissances: [], cloture: false, accouchee: false });
      }
    }
    if (episodes.length > 1) episodes.sort(comparerEpisodes);
    for (let i = 0; i < episodes.length; i++) {
      if (!Number.isFinite(episodes[i].debut)) episodes[i].debut = i === 0 ? -Infinity : episodes[i - 1].debut;
      episodes[i].fin = i + 1 < episodes.length ? (episodes[i + 1].debut ?? Infinity) - 1 : Infinity;
    }
    // Chaque naissance va à la dernière grossesse commencée avant elle ; un enfant né avant la première grossesse
    // suivie (un aîné) suit la clôture de celle-ci mais n'en est pas l'accouchement.
    for (const n of base.naissancesDeMere.get(code) ?? AUCUNE) {
      if (n.jour === null) continue;
      let ep: Episode | undefined;
      for (const e of episodes) if (e.debut <= n.jour) ep = e;
      if (ep) ep.naissances.push(n);
      base.episodeDe.set(n.fiche, ep ?? episodes[0]);
    }
    for (const e of episodes) {
      e.cloture = mereCloturee(e.derniere.statut);
      e.accouchee = mereAccouchee(e.derniere.statut) || e.naissances.length > 0;
    }
    base.episodes.set(code, episodes);
  }
}

/** L'épisode en cours d'une mère : sa dernière grossesse. */
export function episodeEnCours(base: BaseSuivi, code: string | undefined): Episode | undefined {
  if (!code) return undefined;
  const liste = base.episodes.get(code);
  return liste?.[liste.length - 1];
}
