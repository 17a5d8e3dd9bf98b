import 'fake-indexeddb/auto';
import { beforeEach, describe, expect, test } from 'vitest';
import { enregistrerFiche, enregistrerFichesEnLot, supprimerFiches } from '../../stockage/fiches';
import { ecrireFichesTelles } from '../../stockage/ecritureTelle';
import { appliquerMarqueurs } from '../../stockage/operationsMarqueurs';
import { restaurerTables } from '../../stockage/restauration';
import { db } from '../../stockage/base';
import { baseNeuve } from '../../stockage/outilsTest';
import { calculerListeVisible, preparerFichesChargees } from '../liste/listeVisible';
import { IndexRecherche } from '../liste/recherche';
import { listeTenue } from './listesTenues';

// La liste tenue d'une table suit toutes les écritures validées, quelle qu'en soit la voie,
// et rend toujours ce qu'une relecture complète de la table rendrait.

const T = 'dossiers_meres_ptme';
beforeEach(baseNeuve);

const ids = (l: readonly { id?: unknown }[]) => l.map((f) => String(f.id));
const relue = async (formation = false) => ids(preparerFichesChargees(await db.fiches(T).toArray(), formation));

/** Attend que la liste tenue rende ce que la table rend (les annonces suivent la validation). */
async function attendreAccord(liste: ReturnType<typeof listeTenue>, formation = false) {
  for (let i = 0; i < 200; i++) {
    if (JSON.stringify(ids(liste.moteur.toutes())) === JSON.stringify(await relue(formation))) return;
    await new Promise((ok) => setTimeout(ok, 5));
  }
  expect(ids(liste.moteur.toutes())).toEqual(await relue(formation));
}

describe('liste tenue', () => {
  test('toutes les voies d’écriture, liste ouverte', async () => {
    await enregistrerFiche(T, { id: 'a', statut: 'Transférée' }, 'u');
    // Table distincte par essai : la liste tenue vit le temps de la page.
    const liste = listeTenue(T, false);
    await liste.pret;
    expect(ids(liste.moteur.toutes())).toEqual(['a']);
    let annonces = 0;
    liste.suivre(() => annonces++);

    await enregistrerFiche(T, { id: 'b', nom: 'Élodie' }, 'u');
    await attendreAccord(liste);
    await enregistrerFichesEnLot(T, [{ id: 'c' }, { id: 'a', statut: 'À relancer' }], 'u');
    await attendreAccord(liste);
    expect(liste.moteur.toutes().find((f) => f.id === 'a')?.statut).toBe('À relancer');
    await supprimerFiches(T, ['b'], 'u');
    await attendreAccord(liste);
    // Partage et paquets : fiches écrites telles quelles, suppressions par marqueurs.
    await ecrireFichesTelles(T, [{ id: 'd', op_uuid: 'o', version_enregistrement: 4, cree_le: '2030-01-01T00:00:00.000Z', modifie_le: '2030-01-01T00:00:00.000Z', est_exemple: false, est_formation: false }]);
    await attendreAccord(liste);
    expect(ids(liste.moteur.toutes())[0]).toBe('d');
    await appliquerMarqueurs([{ table: T, id: 'c', deleted_at: '2026-01-01T00:00:00.000Z', deleted_by: 'x' }], 'u');
    await attendreAccord(liste);
    // Restauration : la table est vidée puis réécrite.
    await restaurerTables({ [T]: [{ id: 'r1', modifie_le: '2026-01-01T00:00:00.000Z' }, { id: 'r2', modifie_le: '2026-01-02T00:00:00.000Z' }] }, 'u');
    await attendreAccord(liste);
    expect(ids(liste.moteur.toutes())).toEqual(['r2', 'r1']);
    expect(annonces).toBeGreaterThanOrEqual(6);

    // La recherche suit aussi : le texte de la fiche écrite est celui de sa dernière version.
    await enregistrerFiche(T, { id: 'r1', nom: 'Bintou Koné' }, 'u');
    await attendreAccord(liste);
    expect(ids(await liste.moteur.calculer({ recherche: 'kone', filtreStatut: 'TOUS' }))).toEqual(['r1']);
  });

  test('espace de formation : seules ses fiches, même quand une écriture arrive', async () => {
    const liste = listeTenue(T, true);
    await liste.pret;
    await enregistrerFiche(T, { id: 'op' }, 'u');
    await enregistrerFiche(T, { id: 'fo' }, 'u', true);
    await attendreAccord(liste, true);
    expect(ids(liste.moteur.toutes())).toEqual(['fo']);
  });
});

describe('première page lue seule', () => {
  test('les premières lignes de la liste complète (date décroissante, ex æquo, formats, formation)', async () => {
    const T2 = 'observance_visites_communaute';
    const lignes = Array.from({ length: 300 }, (_, i) => ({
      id: `v${String((i * 37) % 300).padStart(3, '0')}`,
      // Peu de dates distinctes : beaucoup d'ex æquo, départagés par la date de modification puis l'id.
      date_visite: i % 50 === 0 ? '' : i % 41 === 0 ? '2026-12-31' : `${String((i % 7) + 1).padStart(2, '0')}/${String((i % 3) + 10).padStart(2, '0')}/2026`,
      modifie_le: `2026-01-${String((i % 5) + 1).padStart(2, '0')}T00:00:00.000Z`,
      est_formation: i % 9 === 0,
    }));
    await db.fiches(T2).bulkPut(lignes.map((l) => ({ ...l, op_uuid: l.id, version_enregistrement: 1, cree_le: l.modifie_le, est_exemple: false })));
    for (const formation of [false, true]) {
      const liste = listeTenue(T2, formation);
      const page = await liste.premierePage('date_visite', 20);
      await liste.pret;
      const complete = calculerListeVisible(liste.moteur.toutes(), { recherche: '', filtreStatut: 'TOUS', tri: { cle: 'date_visite', nature: 'date', sens: 'desc' } }, new IndexRecherche());
      expect(page && ids(page)).toEqual(ids(complete.slice(0, 20)));
    }
    // Table trop petite pour une page : la lecture complète suffit.
    expect(await listeTenue('accouchement_prophylaxie', false).premierePage('date_accouchement', 20)).toBeNull();
  });
});
