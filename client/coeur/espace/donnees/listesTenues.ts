import { MoteurListe } from '../liste/moteur';
import { preparerFichesChargees } from '../liste/listeVisible';
import type { Fiche } from '../liste/types';

// Listes des modules tenues pour la durée de la page : lues une fois, puis suivies écriture par écriture
// (formulaire, import, suppression, partage, paquet, restauration). Rouvrir un module ne relit pas la table.

export interface ListeTenue {
  moteur: MoteurListe;
  /** Premier chargement terminé (ou échoué : l'erreur est rendue). */
  pret: Promise<void>;
  charge: boolean;
  /** Appelé après chaque changement du moteur ; rend la fonction qui arrête. */
  suivre(rappel: () => void): () => void;
}

const tenues = new Map<string, ListeTenue>();

async function lireTable(table: string, formation: boolean): Promise<Fiche[]> {
  // La base est chargée à la demande : le premier script reste léger.
  const { db } = await import('../../stockage');
  return preparerFichesChargees(await db.fiches(table).toArray(), formation);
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
  const liste: ListeTenue = {
    moteur,
    charge: false,
    pret: Promise.resolve(),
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
