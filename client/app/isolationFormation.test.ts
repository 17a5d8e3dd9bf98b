import 'fake-indexeddb/auto';
import { afterEach, beforeEach, expect, test, vi } from 'vitest';
import { catalogue } from '../coeur/catalogue';
import type { DefinitionModule } from '../coeur/catalogue/types';
import { chargerFichesModule } from '../coeur/espace/donnees/source';
import { sauvegarderFiche } from '../coeur/espace/donnees/ecriture';
import type { ContexteModule } from '../coeur/espace/types';
import type { ChangementCollaborateur } from '../coeur/socle/contratsEcrans';
import { db } from '../coeur/stockage/base';
import { enregistrerFiche, supprimerFiches } from '../coeur/stockage/fiches';
import { genererExemples } from '../coeur/stockage/exemples';
import { lireMarqueurs } from '../coeur/stockage/operationsMarqueurs';
import { baseNeuve } from '../coeur/stockage/outilsTest';
import { valeursEdition, valeursNouvelleFiche } from '../coeur/formulaire/saisie/valeurs';
import { NOM_FONCTION_HOTE } from '../coeur/hote';
import { exporterPaquetSync } from '../comptes/synchronisation/echange';
import { construireInstantane, MiroirInstantane, type MemoireInstantane } from '../comptes/partage/instantane';
import { structureParDefaut } from '../coeur/structure';
import { compterFiches } from './demarrage';

// Les fiches d'entraînement ne doivent rien changer à ce que voient l'accueil, les listes opérationnelles,
// ni à ce qui quitte le poste (journal, marqueurs de suppression, instantané du serveur local, paquet de synchronisation).

const ctx = (module: DefinitionModule, formation: boolean, collaborateur?: ContexteModule['collaborateur']): ContexteModule => ({
  module,
  utilisateur: 'awa',
  formation,
  collaborateur,
});

/** Octets du paquet de synchronisation exporté, à instant fixe (le nom et la date du paquet en dépendent). */
async function paquetExporte(): Promise<string> {
  const recus: string[] = [];
  (globalThis as Record<string, unknown>)[NOM_FONCTION_HOTE] = async (_commande: string, args: Record<string, unknown>) => {
    recus.push(`${String(args.nomFichier)}\n${String(args.contenuBase64)}`);
    return `/tmp/${String(args.nomFichier)}`;
  };
  const horloge = vi.spyOn(Date, 'now').mockReturnValue(1765000000000);
  try {
    await exporterPaquetSync();
  } finally {
    horloge.mockRestore();
    delete (globalThis as Record<string, unknown>)[NOM_FONCTION_HOTE];
  }
  expect(recus).toHaveLength(1);
  return recus[0];
}

const memoire: MemoireInstantane = { structure: structureParDefaut(), invitations: [] };

/** Tout ce que le poste montre ou fait sortir, sérialisé tel quel. */
async function empreinteOperationnelle(): Promise<string> {
  const listes: Record<string, unknown> = {};
  for (const m of catalogue) listes[m.id] = await chargerFichesModule(ctx(m, false));
  return JSON.stringify({
    comptages: await compterFiches(),
    listes,
    journal: await db.journal.orderBy('horodatage').toArray(),
    marqueurs: await lireMarqueurs(),
    instantane: await construireInstantane(memoire),
    paquet: await paquetExporte(),
  });
}

afterEach(() => vi.restoreAllMocks());

beforeEach(async () => {
  await baseNeuve();
  await db.comptes.put({ id: 'id-proprio', identifiant: 'awa', role: 'proprietaire' });
  await genererExemples('awa');
  // Une fiche réelle modifiée et une supprimée : journal chaîné et marqueur déjà présents.
  const m1 = catalogue[0];
  const reelle = await enregistrerFiche(m1.table, { ...valeursNouvelleFiche(m1, null), centre_suivi: 'CSI Réel' }, 'awa');
  await enregistrerFiche(m1.table, { id: reelle.id, centre_suivi: 'CSI Réel modifié' }, 'awa');
  const jetable = await enregistrerFiche(m1.table, valeursNouvelleFiche(m1, null), 'awa');
  await supprimerFiches(m1.table, [jetable.id], 'awa');
});

test('créer et modifier des fiches d’entraînement dans chaque module ne change ni comptages, ni listes, ni journal, ni marqueurs, ni instantané du serveur, ni paquet exporté', async () => {
  const avant = await empreinteOperationnelle();
  // La copie tenue à jour pendant le partage relit les tables écrites : elle ne doit pas y voir de changement.
  const miroir = new MiroirInstantane();
  const instantaneAvant = await miroir.construire(memoire);
  const soumissions: ChangementCollaborateur[] = [];
  const collaborateur: ContexteModule['collaborateur'] = {
    tables: {},
    soumettre: async (c) => {
      soumissions.push(c);
      return { ok: true };
    },
  };

  for (const m of catalogue) {
    const creee = await sauvegarderFiche(ctx(m, true), { ...valeursNouvelleFiche(m, null) });
    expect(creee.ok).toBe(true);
    const id = String(creee.record?.id);
    const statut = m.champs.find((c) => c.type === 'statut');
    const edition = { ...valeursEdition(m, creee.record ?? {}), ...(statut ? { [statut.cle]: statut.options?.at(-1) } : {}) };
    const modifiee = await sauvegarderFiche(ctx(m, true), edition, 1);
    expect(modifiee.record).toMatchObject({ id, est_formation: true, version_enregistrement: 2 });
    // Un collaborateur en formation écrit lui aussi dans la base de son propre appareil, jamais vers le maître.
    const collab = await sauvegarderFiche(ctx(m, true, collaborateur), valeursNouvelleFiche(m, null));
    expect(collab.record?.est_formation).toBe(true);
    expect((await chargerFichesModule(ctx(m, true))).map((f) => f.id).sort()).toEqual([id, String(collab.record?.id)].sort());
  }

  expect(soumissions).toEqual([]);
  expect(await empreinteOperationnelle()).toBe(avant);
  expect(await miroir.construire(memoire)).toEqual({ json: instantaneAvant.json, change: false });
  miroir.fermer();
});
