// Instantané publié au serveur du réseau local : structure, comptes, invitations, tables des modules, marqueurs.
// Les fiches de formation ne quittent jamais le poste ; les fiches d'exemple y sont.
import Dexie from 'dexie';
import { catalogue, estTableModule } from '../../coeur/catalogue';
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

type Cle = string | number;
const comparerCles = (a: Cle, b: Cle): number =>
  typeof a === typeof b ? (a < b ? -1 : a > b ? 1 : 0) : typeof a === 'number' ? -1 : 1;

/**
 * Une table de module tenue fiche par fiche, dans l'ordre des clés de la base. Un changement se voit fiche par
 * fiche (textes courts) : le texte de toute la table n'est jamais comparé ni recopié pour le savoir.
 */
class TableMiroir {
  private cles: Cle[] = [];
  private textes = new Map<Cle, string>();

  /** Remplace tout le contenu ; vrai s'il diffère de l'ancien. */
  remplir(fiches: readonly FicheModule[]): boolean {
    const avant = this.textes;
    this.cles = [];
    this.textes = new Map();
    for (const f of fiches) if (f.est_formation !== true) this.poser(f.id, JSON.stringify(f));
    if (avant.size !== this.textes.size) return true;
    for (const [cle, texte] of this.textes) if (avant.get(cle) !== texte) return true;
    return false;
  }

  /** Vrai si la fiche est nouvelle ou son texte a changé. */
  private poser(cle: Cle, texte: string): boolean {
    const avant = this.textes.get(cle);
    if (avant === undefined) {
      let bas = 0;
      let haut = this.cles.length;
      while (bas < haut) {
        const milieu = (bas + haut) >> 1;
        if (comparerCles(this.cles[milieu], cle) < 0) bas = milieu + 1;
        else haut = milieu;
      }
      this.cles.splice(bas, 0, cle);
    }
    this.textes.set(cle, texte);
    return avant !== texte;
  }

  private retirer(cle: Cle): boolean {
    if (!this.textes.delete(cle)) return false;
    const i = this.cles.findIndex((c) => c === cle);
    if (i >= 0) this.cles.splice(i, 1);
    return true;
  }

  /** Met à jour les fiches relues ; une fiche absente ou de formation sort de l'instantané. Vrai si quelque chose a changé. */
  appliquer(cles: readonly Cle[], fiches: readonly (FicheModule | undefined)[]): boolean {
    let change = false;
    cles.forEach((cle, i) => {
      const f = fiches[i];
      change = (!f || f.est_formation === true ? this.retirer(cle) : this.poser(cle, JSON.stringify(f))) || change;
    });
    return change;
  }

  /** Ajoute à `morceaux` le tableau JSON de la table, morceau par morceau (assemblé plus tard en une fois). */
  deposer(morceaux: string[]): void {
    morceaux.push('[');
    for (let i = 0; i < this.cles.length; i++) {
      if (i) morceaux.push(',');
      morceaux.push(this.textes.get(this.cles[i]) as string);
    }
    morceaux.push(']');
  }

  get nombre(): number {
    return this.cles.length;
  }
}

/** Nœud de l'arbre de plages que la base signale pour une partie écrite (objet simple, copié de l'ensemble). */
interface NoeudPlages {
  from?: unknown;
  to?: unknown;
  l?: NoeudPlages;
  r?: NoeudPlages;
}

/**
 * Clés isolées de l'arbre de plages signalé par la base ; `null` quand il faut tout relire (plage
 * d'étendue, forme inconnue). L'arbre arrive en objet simple, sans itérateur : il est parcouru à la main.
 */
export function clesIsolees(plages: unknown): Cle[] | null {
  if (!plages || typeof plages !== 'object') return null;
  const cles: Cle[] = [];
  const pile: NoeudPlages[] = [plages as NoeudPlages];
  while (pile.length) {
    const n = pile.pop() as NoeudPlages;
    if (!n || typeof n !== 'object') return null;
    if ('from' in n) {
      if (n.from !== n.to || (typeof n.from !== 'string' && typeof n.from !== 'number')) return null;
      cles.push(n.from);
    }
    if (n.l !== undefined) pile.push(n.l);
    if (n.r !== undefined) pile.push(n.r);
  }
  return cles;
}

/**
 * Copie en mémoire de l'instantané, tenue égale au stockage : seules les parties touchées depuis
 * la dernière lecture sont relues, et dans une table seulement les fiches écrites quand la base les désigne.
 * Donne exactement les octets de `construireInstantane`.
 */
export class MiroirInstantane {
  private parties = new Map<Partie, string>();
  private sales = new Set<Partie>();
  private tables = new Map<string, TableMiroir>();
  /** Par table : clés écrites depuis la dernière lecture, ou `tout`. */
  private touchees = new Map<string, Set<Cle> | 'tout'>();
  private memoireVue: MemoireInstantane | null = null;
  private readonly desabonner: () => void;

  constructor() {
    const surMutation = (parts: Record<string, unknown>) => this.marquer(parts);
    Dexie.on('storagemutated', surMutation);
    this.desabonner = () => Dexie.on('storagemutated').unsubscribe(surMutation);
  }

  /** Clés « idb://<base>/<table>/<index> » des écritures signalées par la base. */
  private marquer(parts: Record<string, unknown>): void {
    const tablesVues = new Set<string>();
    for (const [cle, plages] of Object.entries(parts)) {
      const morceaux = cle.split('/');
      if (morceaux[2] !== db.name) continue;
      const table = morceaux[3];
      if (table === 'parametres') this.sales.add('structure');
      else if (table === 'comptes') this.sales.add('comptes');
      else if (table === 'meta') {
        this.sales.add('invitations');
        this.sales.add('tombstones');
      } else if (estTableModule(table)) {
        this.sales.add(table);
        tablesVues.add(table);
        if (morceaux[4] !== '') continue;
        const cles = clesIsolees(plages);
        const avant = this.touchees.get(table);
        if (cles === null || avant === 'tout') this.touchees.set(table, 'tout');
        else this.touchees.set(table, new Set([...(avant ?? []), ...cles]));
      }
    }
    // Une table signalée sans ses clés primaires est relue en entier.
    for (const t of tablesVues) if (!this.touchees.has(t)) this.touchees.set(t, 'tout');
  }

  /** Oublie tout : la prochaine construction relit chaque partie. */
  invalider(): void {
    this.parties.clear();
    this.tables.clear();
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

  /** Relit la table si elle a été touchée ; vrai si son contenu a changé. */
  private async lireTable(table: string): Promise<boolean> {
    const miroir = this.tables.get(table);
    if (miroir && !this.sales.has(table)) return false;
    // Retiré avant la lecture : une écriture pendant la lecture remarque la table pour la fois suivante.
    this.sales.delete(table);
    const touchees = this.touchees.get(table);
    this.touchees.delete(table);
    if (!miroir || touchees === undefined || touchees === 'tout') {
      const neuf = miroir ?? new TableMiroir();
      this.tables.set(table, neuf);
      return neuf.remplir(await db.fiches(table).toArray()) || !miroir;
    }
    const cles = [...touchees];
    return miroir.appliquer(cles, await db.fiches(table).bulkGet(cles as string[]));
  }

  /** Fiches hors formation de chaque table, telles que la dernière lecture les a vues. */
  nombres(): Record<string, number> {
    return Object.fromEntries([...this.tables].map(([t, m]) => [t, m.nombre]));
  }

  /** Relit les parties touchées ; vrai si l'une d'elles a changé depuis la lecture précédente. */
  async rafraichir(memoire: MemoireInstantane): Promise<boolean> {
    // Les replis en mémoire (structure, invitations) comptent quand le stockage n'a rien : un changement les relit.
    if (this.memoireVue && (this.memoireVue.structure !== memoire.structure || this.memoireVue.invitations !== memoire.invitations)) {
      this.sales.add('structure');
      this.sales.add('invitations');
    }
    this.memoireVue = memoire;
    let change = false;
    const lire = async (nom: Partie, lecture: () => Promise<string>) => {
      change = (await this.partie(nom, lecture)).change || change;
    };
    for (const m of catalogue) change = (await this.lireTable(m.table)) || change;
    await lire('structure', () => partieStructure(memoire));
    await lire('comptes', partieComptes);
    await lire('invitations', () => partieInvitations(memoire));
    await lire('tombstones', partieMarqueurs);
    return change;
  }

  /**
   * Le texte assemblé des dernières parties lues, en une seule chaîne à plat : un seul passage sur les
   * octets (pas de chaîne intermédiaire par table, rien à aplatir au moment de l'envoi).
   */
  texte(): string {
    const p = (nom: Partie) => this.parties.get(nom) ?? 'null';
    const morceaux: string[] = [`{${ENTETE},"structure":`, p('structure'), ',"comptes":', p('comptes'), ',"invitations":', p('invitations'), ',"tables":{'];
    catalogue.forEach((m, i) => {
      morceaux.push(`${i ? ',' : ''}${JSON.stringify(m.table)}:`);
      const table = this.tables.get(m.table);
      if (table) table.deposer(morceaux);
      else morceaux.push('null');
    });
    morceaux.push('},"tombstones":', p('tombstones'), '}');
    return morceaux.join('');
  }

  /** L'instantané et s'il diffère de la construction précédente. */
  async construire(memoire: MemoireInstantane): Promise<{ json: string; change: boolean }> {
    const change = await this.rafraichir(memoire);
    return { json: this.texte(), change };
  }
}
