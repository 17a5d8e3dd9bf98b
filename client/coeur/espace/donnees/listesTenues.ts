import { MoteurListe } from '../liste/moteur';
import { preparerFichesChargees } from '../liste/listeVisible';
import { cleDate, trierFiches } from '../liste/tri';
import type { Fiche } from '../liste/types';

// Listes des modules tenues pour la durée de la page : lues une fois, puis suivies écriture par écriture
// (formulaire, import, suppression, partage, paquet, restauration). Rouvrir un module ne relit pas la table.

export interface ListeTenue {
  moteur: MoteurListe;
  /** Premier chargement terminé (ou échoué : l'erreur est rendue). */
  pret: Promise<void>;
  charge: boolean;
  /**
   * Avant la fin du premier chargement : les `taille` premières fiches dans l'ordre d'une colonne date décroissante,
   * lues par l'index de la colonne (quelques groupes de dates, pas toute la table) ; null si la table est petite ou
   * la colonne sans index. Le chargement complet donne ensuite les mêmes premières lignes.
   */
  premierePage(cle: string, taille: number): Promise<Fiche[] | null>;
  /** Appelé après chaque changement du moteur ; rend la fonction qui arrête. */
  suivre(rappel: () => void): () => void;
}

const tenues = new Map<string, ListeTenue>();

/** Fiches lues par tranche : entre deux tranches, la page reprend la main (saisie, défilement). */
const TRANCHE_LECTURE = 5000;

async function lireTable(table: string, formation: boolean): Promise<Fiche[]> {
  // La base est chargée à la demande : le premier script reste léger.
  const { lireFichesParTranches } = await import('../../stockage');
  return preparerFichesChargees(await lireFichesParTranches(table, TRANCHE_LECTURE), formation);
}

async function lirePremierePage(table: string, cle: string, formation: boolean, taille: number): Promise<Fiche[] | null> {
  const { db } = await import('../../stockage');
  const t = db.fiches(table);
  if (!t.schema.idxByName[cle]) return null;
  const valeurs = await t.orderBy(cle).uniqueKeys();
  // Une valeur qui n'est pas du texte (nombre, tableau) se compare autrement : la lecture complète suffit.
  if (valeurs.some((v) => typeof v !== 'string')) return null;
  const groupes = new Map<string, string[]>();
  for (const v of valeurs as string[]) {
    const k = cleDate(v);
    groupes.set(k, [...(groupes.get(k) ?? []), v]);
  }
  const lues: Fiche[] = [];
  for (const k of [...groupes.keys()].sort().reverse()) {
    if (k === '') break;
    for (const f of await t.where(cle).anyOf(groupes.get(k) as string[]).toArray()) if ((f.est_formation === true) === formation) lues.push(f);
    if (lues.length >= taille) break;
  }
  if (lues.length < taille) return null;
  // Même ordre que la liste complète : ordre de la table (ids), ordre de chargement, puis tri stable sur la date.
  lues.sort((a, b) => (String(a.id) < String(b.id) ? -1 : String(a.id) > String(b.id) ? 1 : 0));
  return trierFiches(preparerFichesChargees(lues, formation), cle, 'date', 'desc').slice(0, taille);
}

/** La liste tenue d'une table de module, dans l'espace opérationnel ou de formation. */
export function listeTenue(table: string, formation: boolean): ListeTenue {
  const cle = `${table}|${formation ? 'formation' : 'op'}`;
  const connue = tenues.get(cle);
  if (connue) return connue;
  const moteur = new MoteurListe();
  const rappels = new Set<() => void>();
  const annoncer = () => rappels.forEach((r) => r());
  const appartient = (f: Fiche) => (f.est_formation === true) === formation;
  let relecture = 0;
  const relire = async () => {
    const numero = ++relecture;
    const fiches = await lireTable(table, formation);
    if (numero !== relecture) return;
    moteur.remplacer(fiches);
    annoncer();
  };
  const pages = new Map<string, Promise<Fiche[] | null>>();
  const liste: ListeTenue = {
    moteur,
    charge: false,
    pret: Promise.resolve(),
    premierePage(colonne, taille) {
      const nom = `${colonne}|${taille}`;
      let p = pages.get(nom);
      if (!p) {
        p = lirePremierePage(table, colonne, formation, taille).catch(() => null);
        pages.set(nom, p);
      }
      return p;
    },
    suivre(rappel) {
      rappels.add(rappel);
      return () => rappels.delete(rappel);
    },
  };
  liste.pret = (async () => {
    const { observerFiches } = await import('../../stockage');
    // Abonné avant la lecture : une écriture validée pendant la lecture est rejouée ensuite (sans effet si déjà lue).
    const enAttente: Parameters<Parameters<typeof observerFiches>[0]>[0][] = [];
    let lue = false;
    const arreter = observerFiches((c) => {
      if (c.table !== table) return;
      if (!lue) {
        enAttente.push(c);
        return;
      }
      if (c.toutes) void relire().catch(() => undefined);
      else {
        moteur.appliquer(c.ecrites, c.supprimees, appartient);
        annoncer();
      }
    });
    // La première page demandée à l'ouverture passe avant la lecture complète.
    await Promise.all(pages.values());
    try {
      await relire();
    } catch (e) {
      arreter();
      tenues.delete(cle);
      throw e;
    }
    lue = true;
    liste.charge = true;
    for (const c of enAttente) {
      if (c.toutes) await relire();
      else moteur.appliquer(c.ecrites, c.supprimees, appartient);
    }
    if (enAttente.length) annoncer();
  })();
  tenues.set(cle, liste);
  return liste;
}
