import 'fake-indexeddb/auto';
import { beforeEach, describe, expect, test } from 'vitest';
import { enregistrerFiche, enregistrerFichesEnLot, supprimerFiches } from '../../stockage/fiches';
import { ecrireFichesTelles } from '../../stockage/ecritureTelle';
import { appliquerMarqueurs } from '../../stockage/operationsMarqueurs';
import { restaurerTables } from '../../stockage/restauration';
import { db } from '../../stockage/base';
import { baseNeuve } from '../../stockage/outilsTest';
import { preparerFichesChargees } from '../liste/listeVisible';
import { compterFichesTenues, fichesTenues, listeTenue } from './listesTenues';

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

  test('comptages et relances : la liste tenue rend la table dès que l’écriture est rendue', async () => {
    await enregistrerFiche(T, { id: 'a' }, 'u');
    expect(await compterFichesTenues(T)).toBe(1);
    // Sitôt chaque écriture rendue, sans attendre : c'est ce que fait le retour au tableau de bord.
    await enregistrerFiche(T, { id: 'b' }, 'u');
    await enregistrerFiche(T, { id: 'f' }, 'u', true);
    expect(await compterFichesTenues(T)).toBe(2);
    await supprimerFiches(T, ['a'], 'u');
    expect(ids(await fichesTenues(T))).toEqual(['b']);
    await restaurerTables({ [T]: [{ id: 'r1' }, { id: 'r2' }, { id: 'r3', est_formation: true }] }, 'u');
    expect(await compterFichesTenues(T)).toBe(2);
    expect(ids(await fichesTenues(T)).sort()).toEqual(['r1', 'r2']);
  });
});
