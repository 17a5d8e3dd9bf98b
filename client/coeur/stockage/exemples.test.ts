import 'fake-indexeddb/auto';
import { beforeEach, describe, expect, test } from 'vitest';
import { catalogue, tablesModules } from '../catalogue/modules';
import { db } from './base';
import { effacerExemples, genererExemples } from './exemples';
import { enregistrerFiche, supprimerFiches } from './fiches';
import { verifierJournal } from './journal';
import { lireMarqueurs } from './operationsMarqueurs';
import { baseNeuve, journalOrdonne } from './outilsTest';

beforeEach(baseNeuve);

const compter = async () => (await Promise.all(tablesModules.map((t) => db.fiches(t).count()))).reduce((a, b) => a + b, 0);

describe('exemples', () => {
  test('deux générations : 15 puis 0, deux entrées GENERATION_EXEMPLES, aucune entrée par fiche', async () => {
    expect(await genererExemples('proprietaire')).toBe(15);
    expect(await genererExemples('proprietaire')).toBe(0);
    expect(await compter()).toBe(15);
    expect((await journalOrdonne()).map((e) => [e.action, e.cible, e.details])).toEqual([
      ['GENERATION_EXEMPLES', 'tous_modules', 'nb=15'],
      ['GENERATION_EXEMPLES', 'tous_modules', 'nb=0'],
    ]);
    const f = await db.fiches('dossiers_meres_ptme').get('ex-module1-2');
    expect(f).toMatchObject({
      code_patiente: 'PTME-2026-002',
      quantite: 2,
      montant_total: 0,
      reste_a_payer: 0,
      op_uuid: 'op-ex-module1-2',
      version_enregistrement: 1,
      est_exemple: true,
      est_formation: false,
    });
    expect(f?.modifie_le).toBe(f?.cree_le);
    // Une seule date pour tous les exemples.
    const dates = new Set((await Promise.all(tablesModules.map((t) => db.fiches(t).toArray()))).flat().map((x) => x.cree_le));
    expect(dates.size).toBe(1);
    for (const m of catalogue) {
      expect(m.indicateurs[3].formule(await db.fiches(m.table).toArray())).toBe(3);
      expect(m.indicateurs[0].formule(await db.fiches(m.table).toArray())).toBe(0);
    }
  });

  test('un exemple supprimé puis régénéré garde son marqueur', async () => {
    await genererExemples('u');
    await supprimerFiches('suivi_arv_grossesse', ['ex-module2-1'], 'u');
    expect(await genererExemples('u')).toBe(1);
    expect((await lireMarqueurs()).map((m) => m.id)).toEqual(['ex-module2-1']);
  });

  test('effacement : exemples de formation compris, exemple modifié par le formulaire gardé, nb dans le journal', async () => {
    await genererExemples('u');
    await enregistrerFiche('dossiers_meres_ptme', { id: 'ex-module1-1', est_exemple: false, statut: 'Transférée' }, 'u');
    await enregistrerFiche('accouchement_prophylaxie', { id: 'tr', est_exemple: true }, 'u', true);
    await enregistrerFiche('accouchement_prophylaxie', { id: 'ordinaire' }, 'u');
    expect(await effacerExemples('u')).toBe(15);
    expect(await compter()).toBe(2);
    expect(await db.fiches('dossiers_meres_ptme').get('ex-module1-1')).toBeDefined();
    expect(await lireMarqueurs()).toEqual([]);
    expect((await journalOrdonne()).at(-1)).toMatchObject({ action: 'EFFACEMENT_EXEMPLES', cible: 'tous_modules', details: 'nb=15' });
    expect(await effacerExemples('u')).toBe(0);
    expect((await journalOrdonne()).at(-1)?.details).toBe('nb=0');
    expect((await verifierJournal()).intact).toBe(true);
  });
});
