import { MoteurListe } from '../liste/moteur';
import { preparerFichesChargees } from '../liste/listeVisible';
import type { Fiche } from '../liste/types';
import { natureTri } from '../liste/natureTri';
import { moduleParTable } from '../../catalogue/modules';

// Listes des modules tenues pour la durée de la page : lues une fois, puis suivies écriture par écriture
// (formulaire, import, suppression, partage, paquet, restauration). Rouvrir un module ne relit pas la table.

export interface ListeTenue {
  moteur: MoteurListe;
  /** Premier chargement terminé (ou échoué : l'erreur est rendue). */
  pret: Promise<void>;
  charge: boolean;
  /** Premier chargement et relectures en cours terminés : la liste rend ce que la table contient. */
  aJour(): Promise<void>;
  /** Appelé après chaque changement du moteur ; rend la fonction qui arrête. */
  suivre(rappel: () => void): () => void;
}

const tenues = new Map<string, ListeTenue>();

async function lireTable(table: string, formation: boolean): Promise<Fiche[]> {
  // La base est chargée à la demande : le premier script reste léger.
  const { db } = await import('../../stockage');
  return preparerFichesChargees(await db.fiches(table).toArray(), formation);
}

/**
 * Une table lue au démarrage (comptages, relances) sera sans doute ouverte : son ordre par défaut, les parts de ses
 * indicateurs puis ses textes de recherche sont préparés quand la page est libre, l'un après l'autre.
 */
function preparerAuRepos(table: string, moteur: MoteurListe): void {
  const module = moduleParTable(table);
  if (!module) return;
  moteur.definirIndicateurs(module.indicateurs.map((i) => i.parFiche));
  const { colonne, sens } = module.triDefaut;
  const auRepos = (travail: () => void) =>
    typeof requestIdleCallback === 'function' ? requestIdleCallback(travail, { timeout: 2000 }) : setTimeout(travail, 0);
  auRepos(() => {
    moteur.preparerTri({ cle: colonne, sens, nature: natureTri(module, colonne) });
    auRepos(() => {
      moteur.preparerIndicateurs();
      // La première recherche ne devrait pas attendre la préparation des textes.
      auRepos(() => moteur.preparerRecherche());
    });
  });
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
  let enCours: Promise<void> = Promise.resolve();
  const relire = () => {
    const numero = ++relecture;
    const lecture = (async () => {
      const fiches = await lireTable(table, formation);
      if (numero !== relecture) return;
      moteur.remplacer(fiches);
      annoncer();
    })();
    enCours = lecture.catch(() => undefined);
    return lecture;
  };
  const liste: ListeTenue = {
    moteur,
    charge: false,
    pret: Promise.resolve(),
    suivre(rappel) {
      rappels.add(rappel);
      return () => rappels.delete(rappel);
    },
    async aJour() {
      // Une écriture rendue à l'appelant a vu sa transaction validée, mais l'annonce part du même événement
      // « complete », peut-être après la reprise de l'appelant : un tour de la boucle les laisse toutes passer.
      await new Promise((ok) => setTimeout(ok, 0));
      await liste.pret;
      // Une relecture peut en lancer une autre (table touchée en bloc pendant la lecture) : on attend la dernière.
      for (let vue = -1; vue !== relecture; ) {
        vue = relecture;
        await enCours;
      }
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
    try {
      await relire();
    } catch (e) {
      arreter();
      tenues.delete(cle);
      throw e;
    }
    lue = true;
    liste.charge = true;
    preparerAuRepos(table, moteur);
    for (const c of enAttente) {
      if (c.toutes) await relire();
      else moteur.appliquer(c.ecrites, c.supprimees, appartient);
    }
    if (enAttente.length) annoncer();
  })();
  tenues.set(cle, liste);
  return liste;
}

/**
 * Fiches opérationnelles d'une table, telles que la liste tenue les garde : lues une fois pour la page (comptages du
 * tableau de bord, relances du jour, liste du module), puis suivies écriture par écriture.
 */
export async function fichesTenues(table: string): Promise<Fiche[]> {
  const liste = listeTenue(table, false);
  await liste.aJour();
  return liste.moteur.toutes();
}

/** Nombre de fiches opérationnelles d'une table (sans la parcourir de nouveau). */
export async function compterFichesTenues(table: string): Promise<number> {
  const liste = listeTenue(table, false);
  await liste.aJour();
  return liste.moteur.nombre;
}
