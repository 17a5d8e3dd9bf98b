// Export et import d'un paquet de synchronisation entre deux installations.
import { catalogue } from '../../coeur/catalogue';
import { enregistrerFichier } from '../../coeur/hote';
import {
  appliquerMarqueurs,
  db,
  ecrireFichesTelles,
  instantIso,
  lireFichesParTranches,
  lireMarqueurs,
  type FicheModule,
} from '../../coeur/stockage';
import type { ConflitEnAttente } from '../../coeur/socle/conflits';
import { base64Utf8, rendreLaMain } from './encodage';
import { fusionnerPaquet } from './fusion';
import { lirePaquetDecoupe } from './lecturePaquet';
import { construirePaquet, serialiserPaquet, MESSAGE_PAQUET_INVALIDE, nomFichierPaquet, TYPE_PAQUET } from './paquet';

/** Installation émettrice : l'id du compte propriétaire, créé une fois à la mise en route du poste. */
async function appareilEmetteur(): Promise<string> {
  const proprietaire = (await db.comptes.toArray()).find((c) => c.role === 'proprietaire');
  return proprietaire ? `poste-${proprietaire.id}` : 'poste-local';
}

/** Construit et enregistre le paquet ; rend le message de l'écran. */
export async function exporterPaquetSync(): Promise<string> {
  try {
    const tables: Record<string, FicheModule[]> = {};
    for (const { table } of catalogue) tables[table] = await lireFichesParTranches(table);
    const marqueurs = await lireMarqueurs();
    const ms = Date.now();
    const paquet = construirePaquet(tables, marqueurs, await appareilEmetteur(), instantIso(ms));
    const texte = await serialiserPaquet(paquet, rendreLaMain);
    const r = await enregistrerFichier(nomFichierPaquet(ms), TYPE_PAQUET, await base64Utf8(texte), false);
    if (!r.ok) return r.message;
    return `Paquet de synchronisation exporté (incluant ${marqueurs.length} suppression(s)). ${r.message}`;
  } catch (e) {
    return `Échec de l'export du paquet : ${e instanceof Error ? e.message : String(e)}`;
  }
}

export interface ContexteImport {
  /** Identifiant du compte courant ('proprietaire' quand il manque). */
  utilisateur: string;
  ajouterConflits(conflits: readonly ConflitEnAttente[]): void;
  recompter(): void;
  /** Texte d'avancement pendant un long import. */
  progression?(message: string): void;
}

export interface BilanImport {
  ajoutes: number;
  remplaces: number;
  supprimes: number;
  conflits: number;
}

export function messageImport(b: BilanImport): string {
  return `Synchronisation : ${b.ajoutes} ajouté(s), ${b.remplaces} mis à jour, ${b.supprimes} supprimé(s), ${b.conflits} conflit(s) à arbitrer.`;
}

/**
 * Marqueurs d'abord, puis chaque table de module dans l'ordre du catalogue : ajoutées puis remplacées, écrites
 * telles que reçues. Un paquet mal formé est refusé avant toute écriture ; une panne du stockage en cours de
 * route laisse écrit ce qui l'est déjà.
 */
export async function importerPaquetSync(fichier: Blob, ctx: ContexteImport): Promise<string> {
  const bilan: BilanImport = { ajoutes: 0, remplaces: 0, supprimes: 0, conflits: 0 };
  const conflits: ConflitEnAttente[] = [];
  try {
    const paquet = await lirePaquetDecoupe(fichier);
    if (!paquet) return MESSAGE_PAQUET_INVALIDE;
    const utilisateur = ctx.utilisateur || 'proprietaire';
    if (paquet.marqueurs.length > 0) {
      ctx.progression?.('Synchronisation en cours : suppressions reçues…');
      bilan.supprimes = await appliquerMarqueurs(paquet.marqueurs, utilisateur);
    }
    for (const [rang, { table, lots }] of paquet.tables.entries()) {
      const nom = catalogue.find((m) => m.table === table)?.nomCourt ?? table;
      ctx.progression?.(`Synchronisation en cours : ${nom} (${rang + 1} / ${paquet.tables.length})…`);
      const fiches: FicheModule[] = [];
      for (const lot of lots) {
        for (const f of JSON.parse(lot) as FicheModule[]) fiches.push(f);
        await rendreLaMain();
      }
      const fusion = fusionnerPaquet(await lireFichesParTranches(table), fiches, table);
      await rendreLaMain();
      await ecrireFichesTelles(table, [...fusion.ajoutes, ...fusion.remplaces]);
      bilan.ajoutes += fusion.ajoutes.length;
      bilan.remplaces += fusion.remplaces.length;
      bilan.conflits += fusion.conflits.length;
      conflits.push(...fusion.conflits);
    }
  } catch {
    return MESSAGE_PAQUET_INVALIDE;
  } finally {
    // Même après une panne, les conflits déjà trouvés sont à arbitrer et les comptages suivent ce qui est écrit.
    ctx.ajouterConflits(conflits);
    ctx.recompter();
  }
  return messageImport(bilan);
}
