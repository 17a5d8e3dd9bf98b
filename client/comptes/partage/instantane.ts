// Instantané publié au serveur du réseau local : structure, comptes, invitations, tables des modules, marqueurs.
// Les fiches de formation ne quittent jamais le poste ; les fiches d'exemple y sont.
import Dexie from 'dexie';
import { catalogue } from '../../coeur/catalogue';
import { db } from '../../coeur/stockage/base';
import { META_INVITATIONS, PARAMETRE_STRUCTURE } from '../../coeur/stockage/clesStockage';
import { lireMarqueurs } from '../../coeur/stockage/operationsMarqueurs';
import type { FicheModule } from '../../coeur/stockage/types';
import { APP } from '../../coeur/socle/constantes';
import type { Invitation } from '../../coeur/socle/etatPartage';
import { structureSurDefauts, type Structure } from '../../coeur/structure';

/** Ce que l'instantané prend en mémoire quand le stockage n'a rien. */
export interface MemoireInstantane {
  structure: Structure;
  invitations: readonly Invitation[];
}

const ENTETE = `"app_nom":${JSON.stringify(APP.nom)},"app_version":${JSON.stringify(APP.version)},"identifiant_paquet":${JSON.stringify(APP.identifiantPaquet)}`;

async function partieStructure(memoire: MemoireInstantane): Promise<string> {
  const entree = await db.parametres.get(PARAMETRE_STRUCTURE);
  return JSON.stringify(entree ? structureSurDefauts(entree.valeur) : memoire.structure);
}

async function partieComptes(): Promise<string> {
  return JSON.stringify(await db.comptes.toArray());
}

/** Chaque invitation sans `expire_le_ms` le reçoit de `expire_le`. */
export function completerInvitations(liste: readonly unknown[]): unknown[] {
  return liste.map((inv) => {
    if (!inv || typeof inv !== 'object') return inv;
    const o = inv as Record<string, unknown>;
    if (typeof o.expire_le_ms === 'number') return o;
    return { ...o, expire_le_ms: Date.parse(String(o.expire_le ?? '')) };
  });
}

async function partieInvitations(memoire: MemoireInstantane): Promise<string> {
  const entree = await db.meta.get(META_INVITATIONS);
  const liste = entree ? (Array.isArray(entree.valeur) ? entree.valeur : []) : memoire.invitations;
  return JSON.stringify(completerInvitations(liste));
}

async function partieTable(table: string): Promise<string> {
  const fiches = await db.fiches(table).toArray();
  return JSON.stringify(fiches.filter((f: FicheModule) => f.est_formation !== true));
}

async function partieMarqueurs(): Promise<string> {
  return JSON.stringify(await lireMarqueurs());
}

function assembler(structure: string, comptes: string, invitations: string, tables: readonly string[], tombstones: string): string {
  const membres = catalogue.map((m, i) => `${JSON.stringify(m.table)}:${tables[i]}`).join(',');
  return `{${ENTETE},"structure":${structure},"comptes":${comptes},"invitations":${invitations},"tables":{${membres}},"tombstones":${tombstones}}`;
}

/** L'instantané reconstruit entièrement depuis le stockage. */
export async function construireInstantane(memoire: MemoireInstantane): Promise<string> {
  const tables: string[] = [];
  for (const m of catalogue) tables.push(await partieTable(m.table));
  return assembler(await partieStructure(memoire), await partieComptes(), await partieInvitations(memoire), tables, await partieMarqueurs());
}

type Partie = 'structure' | 'comptes' | 'invitations' | 'tombstones' | string;

/**
 * Copie en mémoire de l'instantané, tenue égale au stockage : seules les parties touchées depuis
 * la dernière construction sont relues et resérialisées. Donne exactement les octets de `construireInstantane`.
 */
export class MiroirInstantane {
  private parties = new Map<Partie, string>();
  private sales = new Set<Partie>();
  private memoireVue: MemoireInstantane | null = null;
  private readonly desabonner: () => void;

  constructor() {
    const surMutation = (parts: Record<string, unknown>) => this.marquer(Object.keys(parts));
    Dexie.on('storagemutated', surMutation);
    this.desabonner = () => Dexie.on('storagemutated').unsubscribe(surMutation);
  }

  /** Clés « idb://<base>/<table>/<index> » des écritures signalées par la base. */
  private marquer(cles: readonly string[]): void {
    for (const cle of cles) {
      const morceaux = cle.split('/');
      if (morceaux[2] !== db.name) continue;
      const table = morceaux[3];
      if (table === 'parametres') this.sales.add('structure');
      else if (table === 'comptes') this.sales.add('comptes');
      else if (table === 'meta') {
        this.sales.add('invitations');
        this.sales.add('tombstones');
      } else this.sales.add(table);
    }
  }

  /** Oublie tout : la prochaine construction relit chaque partie. */
  invalider(): void {
    this.parties.clear();
  }

  fermer(): void {
    this.desabonner();
  }

  private async partie(nom: Partie, lire: () => Promise<string>): Promise<{ texte: string; change: boolean }> {
    const avant = this.parties.get(nom);
    if (avant !== undefined && !this.sales.has(nom)) return { texte: avant, change: false };
    // Retiré avant la lecture : une écriture pendant la lecture remarque la partie pour la fois suivante.
    this.sales.delete(nom);
    const texte = await lire();
    this.parties.set(nom, texte);
    return { texte, change: texte !== avant };
  }

  /** L'instantané et s'il diffère de la construction précédente. */
  async construire(memoire: MemoireInstantane): Promise<{ json: string; change: boolean }> {
    // Les replis en mémoire (structure, invitations) comptent quand le stockage n'a rien : un changement les relit.
    if (this.memoireVue && (this.memoireVue.structure !== memoire.structure || this.memoireVue.invitations !== memoire.invitations)) {
      this.sales.add('structure');
      this.sales.add('invitations');
    }
    this.memoireVue = memoire;
    let change = false;
    const lue = async (nom: Partie, lire: () => Promise<string>) => {
      const r = await this.partie(nom, lire);
      change ||= r.change;
      return r.texte;
    };
    const tables: string[] = [];
    for (const m of catalogue) tables.push(await lue(m.table, () => partieTable(m.table)));
    const structure = await lue('structure', () => partieStructure(memoire));
    const comptes = await lue('comptes', partieComptes);
    const invitations = await lue('invitations', () => partieInvitations(memoire));
    const tombstones = await lue('tombstones', partieMarqueurs);
    return { json: assembler(structure, comptes, invitations, tables, tombstones), change };
  }
}
