// Format du paquet de synchronisation : construction à l'export, contrôle complet avant tout import.
import { catalogue, estTableModule } from '../../coeur/catalogue';
import type { FicheModule, MarqueurSuppression } from '../../coeur/stockage/types';

export const VERSION_FORMAT = 1;
export const TYPE_PAQUET = 'application/json';
/** Préfixe court de l'application dans les noms de fichiers. */
const PREFIXE_APP = 'PTM';

export const MESSAGE_PAQUET_INVALIDE = 'Fichier de synchronisation invalide.';

export interface PaquetSync {
  version_format: number;
  appareil_emetteur: string;
  genere_le: string;
  tables: Record<string, FicheModule[]>;
  tombstones: MarqueurSuppression[];
}

/** Paquet lu et contrôlé : les tables de module présentes sous forme de liste, dans l'ordre du catalogue. */
export interface PaquetLu {
  tables: { table: string; fiches: FicheModule[] }[];
  marqueurs: unknown[];
}

export function nomFichierPaquet(ms: number): string {
  return `sync-${PREFIXE_APP.toLowerCase()}-${ms}.json`;
}

/** Membres dans l'ordre du format ; fiches de formation écartées, fiches d'exemple gardées, fiches entières. */
export function construirePaquet(
  tables: Readonly<Record<string, readonly FicheModule[]>>,
  marqueurs: readonly MarqueurSuppression[],
  appareil: string,
  instant: string,
): PaquetSync {
  const sansFormation: Record<string, FicheModule[]> = {};
  for (const { table } of catalogue) sansFormation[table] = (tables[table] ?? []).filter((f) => f.est_formation !== true);
  return {
    version_format: VERSION_FORMAT,
    appareil_emetteur: appareil,
    genere_le: instant,
    tables: sansFormation,
    tombstones: marqueurs.map((m) => ({ table: m.table, id: m.id, deleted_at: m.deleted_at, deleted_by: m.deleted_by })),
  };
}

/** Fiches sérialisées par tâche. */
const TRANCHE_SERIALISATION = 500;

function indenter(texte: string, marge: string): string {
  return texte.replace(/\n/g, `\n${marge}`);
}

function liste(elements: readonly string[], marge: string): string {
  return elements.length === 0 ? '[]' : `[\n${marge}  ${elements.join(`,\n${marge}  `)}\n${marge}]`;
}

/**
 * Même texte que JSON.stringify(paquet, null, 2), fiche par fiche, en rendant la main entre les tranches :
 * un paquet de plusieurs mégaoctets ne fige pas la page.
 */
export async function serialiserPaquet(paquet: PaquetSync, rendreLaMain: () => Promise<void>): Promise<string> {
  const tables: string[] = [];
  for (const [table, fiches] of Object.entries(paquet.tables)) {
    const textes: string[] = [];
    for (let i = 0; i < fiches.length; i++) {
      textes.push(indenter(JSON.stringify(fiches[i], null, 2), '      '));
      if (i % TRANCHE_SERIALISATION === TRANCHE_SERIALISATION - 1) await rendreLaMain();
    }
    tables.push(`${JSON.stringify(table)}: ${liste(textes, '    ')}`);
  }
  const marqueurs = paquet.tombstones.map((m) => indenter(JSON.stringify(m, null, 2), '    '));
  const tete = JSON.stringify({ version_format: paquet.version_format, appareil_emetteur: paquet.appareil_emetteur, genere_le: paquet.genere_le }, null, 2);
  const corpsTables = tables.length === 0 ? '{}' : `{\n    ${tables.join(',\n    ')}\n  }`;
  return `${tete.slice(0, -2)},\n  "tables": ${corpsTables},\n  "tombstones": ${liste(marqueurs, '  ')}\n}`;
}

const estObjet = (v: unknown): v is Record<string, unknown> => v !== null && typeof v === 'object' && !Array.isArray(v);
const estFiche = (v: unknown): v is FicheModule => estObjet(v) && typeof v.id === 'string' && v.id !== '';
/** Les drapeaux d'exemple et de formation appartiennent au poste : une fiche reçue ainsi marquée n'est jamais écrite. */
const estMarqueeExempleOuFormation = (f: FicheModule) => f.est_exemple === true || f.est_formation === true;

/**
 * Tout le paquet est contrôlé avant la première écriture : un fichier qui n'a pas la forme annoncée
 * (JSON illisible, `tables` qui n'est pas un objet, fiche sans `id` texte, marqueur qui n'est pas un objet) rend null.
 */
export function lirePaquet(texte: string): PaquetLu | null {
  let brut: unknown;
  try {
    brut = JSON.parse(texte);
  } catch {
    return null;
  }
  if (!estObjet(brut) || !estObjet(brut.tables)) return null;
  const tables: PaquetLu['tables'] = [];
  for (const { table } of catalogue) {
    const fiches = brut.tables[table];
    if (!Array.isArray(fiches)) continue;
    if (!fiches.every(estFiche)) return null;
    tables.push({ table, fiches: fiches.filter((f) => !estMarqueeExempleOuFormation(f)) });
  }
  const marqueurs = Array.isArray(brut.tombstones) ? brut.tombstones : [];
  if (!marqueurs.every(estObjet)) return null;
  // Les marqueurs de tables inconnues ne remplissent pas la liste (bornée) des marqueurs du poste.
  return { tables, marqueurs: marqueurs.filter((m) => typeof m.table === 'string' && estTableModule(m.table)) };
}
