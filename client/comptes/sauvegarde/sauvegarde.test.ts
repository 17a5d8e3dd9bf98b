import 'fake-indexeddb/auto';
import { beforeEach, describe, expect, test, vi } from 'vitest';
import { catalogue, tablesModules } from '../../coeur/catalogue/modules';
import { db } from '../../coeur/stockage/base';
import { enregistrerFiche, genererExemples } from '../../coeur/stockage';
import { baseNeuve, journalOrdonne } from '../../coeur/stockage/outilsTest';
import { lireStructure, structureParDefaut, type Structure } from '../../coeur/structure';
import type { ResultatHote } from '../../coeur/hote/operations';
import {
  exporterSauvegarde,
  MESSAGE_RESTAURATION_INVALIDE,
  restaurerSauvegarde,
  type EtapeSauvegarde,
} from './sauvegarde';
import { dechiffrerAvecNode, fichierAvecNode } from './outilsTest';

// Vraies dérivations PBKDF2 à 600 000 itérations : une machine chargée peut y passer plusieurs secondes.
vi.setConfig({ testTimeout: 60_000 });

beforeEach(baseNeuve);

const PHRASE = 'cohorte Talangaï 2026';
const STRUCTURE: Structure = { ...structureParDefaut(), nomOrganisme: 'CSI Talangaï', villeSignature: 'Brazzaville' };

interface FichierEcrit {
  nom: string;
  type: string;
  texte: string;
  ouvrirApres: boolean;
}

function disqueFictif(reponse?: Partial<ResultatHote>) {
  const ecrits: FichierEcrit[] = [];
  const enregistrer = async (nom: string, type: string, base64: string, ouvrirApres: boolean): Promise<ResultatHote> => {
    ecrits.push({ nom, type, texte: Buffer.from(base64, 'base64').toString('utf8'), ouvrirApres });
    return { ok: true, message: `Fichier enregistré dans : /docs/${nom}`, chemin: `/docs/${nom}`, ...reponse };
  };
  return { ecrits, enregistrer };
}

const fiche = (id: string, version = 3) => ({
  id,
  op_uuid: `op-${id}`,
  version_enregistrement: version,
  cree_le: '2026-01-02T03:04:05.006Z',
  modifie_le: '2026-02-03T04:05:06.007Z',
  est_exemple: false,
  est_formation: false,
  statut: 'Suivi prénatal actif',
});

/** Contenu complet tel qu'un autre programme l'écrirait (une fiche par table). */
function contenuComplet(): Record<string, unknown> {
  const c: Record<string, unknown> = { application: 'com.kaloma.ptme', exporte_le: '2026-03-01T00:00:00.000Z', structure: STRUCTURE };
  for (const t of tablesModules) c[t] = [fiche(`${t}-1`)];
  return c;
}

async function etatBase() {
  const tables: Record<string, unknown[]> = {};
  for (const t of tablesModules) tables[t] = await db.fiches(t).toArray();
  return { tables, journal: await db.journal.count(), structure: await db.parametres.get('structure') };
}

describe('export', () => {
  test('fichier lisible par Node crypto : enveloppe, contenu dans l’ordre, toutes les fiches (exemples et formation)', async () => {
    await genererExemples('u');
    await enregistrerFiche('dossiers_meres_ptme', { id: 'formation-1', est_formation: true, statut: 'x' }, 'u');
    await enregistrerFiche('suivi_arv_grossesse', { id: 'reelle-1', statut: 'y' }, 'u');
    const disque = disqueFictif();
    const etapes: EtapeSauvegarde[] = [];
    const instant = new Date('2026-12-13T10:00:00.123Z');
    const r = await exporterSauvegarde({ phrase: PHRASE, structure: STRUCTURE, enregistrer: disque.enregistrer, maintenant: instant, suivi: (e) => etapes.push(e) });

    expect(r).toEqual({ fini: true, message: `Sauvegarde chiffrée AES-256-GCM créée. Fichier enregistré dans : /docs/ptm-sauvegarde-${instant.getTime()}.kaloma.json`, chemin: `/docs/ptm-sauvegarde-${instant.getTime()}.kaloma.json` });
    expect(etapes).toEqual(['lecture', 'derivation', 'chiffrement', 'relecture', 'enregistrement']);
    const [f] = disque.ecrits;
    expect([f.nom, f.type, f.ouvrirApres]).toEqual([`ptm-sauvegarde-${instant.getTime()}.kaloma.json`, 'application/json', false]);

    const enveloppe = JSON.parse(f.texte);
    expect(Object.keys(enveloppe)).toEqual(['version', 'algorithme', 'kdf', 'iterations', 'sel', 'iv', 'donnees']);
    expect([enveloppe.version, enveloppe.algorithme, enveloppe.kdf, enveloppe.iterations]).toEqual([1, 'AES-256-GCM', 'PBKDF2-SHA-256', 600000]);
    expect([enveloppe.sel.length, enveloppe.iv.length]).toEqual([16, 12]);
    expect(f.texte).toBe(JSON.stringify(enveloppe, null, 2));

    const contenu = JSON.parse(dechiffrerAvecNode(f.texte, PHRASE));
    expect(Object.keys(contenu)).toEqual(['application', 'exporte_le', 'structure', ...catalogue.map((m) => m.table)]);
    expect([contenu.application, contenu.exporte_le, contenu.structure]).toEqual(['com.kaloma.ptme', '2026-12-13T10:00:00.123Z', STRUCTURE]);
    expect(contenu.dossiers_meres_ptme).toEqual(await db.fiches('dossiers_meres_ptme').toArray());
    expect(contenu.dossiers_meres_ptme.map((x: { id: string }) => x.id)).toContain('formation-1');
    expect(contenu.suivi_arv_grossesse.filter((x: { est_exemple: boolean }) => x.est_exemple).length).toBe(3);
  });

  test('six espaces acceptés tels quels ; deux exports diffèrent (sel, nonce) et se restaurent tous deux', async () => {
    await enregistrerFiche('dossiers_meres_ptme', { id: 'm1', statut: 'a' }, 'u');
    const disque = disqueFictif();
    for (let i = 0; i < 2; i++) await exporterSauvegarde({ phrase: '      ', structure: STRUCTURE, enregistrer: disque.enregistrer });
    const [a, b] = disque.ecrits.map((f) => JSON.parse(f.texte));
    expect(a.sel).not.toEqual(b.sel);
    expect(a.iv).not.toEqual(b.iv);
    expect(a.donnees).not.toEqual(b.donnees);
    expect(() => dechiffrerAvecNode(disque.ecrits[0].texte, '     ')).toThrow();
    expect(JSON.parse(dechiffrerAvecNode(disque.ecrits[1].texte, '      ')).dossiers_meres_ptme[0].id).toBe('m1');
    for (const f of disque.ecrits) {
      await db.fiches('dossiers_meres_ptme').clear();
      const r = await restaurerSauvegarde({ texte: f.texte, phrase: '      ', utilisateur: 'u' });
      expect(r.fini && r.message).toBe('Sauvegarde restaurée : 5 module(s), 1 fiche(s).');
      expect((await db.fiches('dossiers_meres_ptme').get('m1'))?.version_enregistrement).toBe(1);
    }
  });

  test.each([
    ['phrase de 5 caractères', 'abcde', 'La phrase de sauvegarde doit contenir au moins 6 caractères.'],
  ])('%s : refusée, rien d’enregistré', async (_nom, phrase, erreur) => {
    const disque = disqueFictif();
    const etapes: EtapeSauvegarde[] = [];
    expect(await exporterSauvegarde({ phrase, structure: STRUCTURE, enregistrer: disque.enregistrer, suivi: (e) => etapes.push(e) })).toEqual({ fini: false, erreur });
    expect(disque.ecrits).toEqual([]);
    expect(etapes).not.toContain('derivation');
  });

  test('échec de l’enregistrement : seul le message d’échec, dialogue refermé', async () => {
    const disque = disqueFictif({ ok: false, message: "Échec d'enregistrement Windows : disque plein", chemin: undefined });
    expect(await exporterSauvegarde({ phrase: PHRASE, structure: STRUCTURE, enregistrer: disque.enregistrer })).toEqual({
      fini: true,
      message: "Échec d'enregistrement Windows : disque plein",
    });
  });
});

describe('restauration', () => {
  test('fichier écrit par Node crypto, sans membre iterations : fiches rendues à l’identique, identité et journal', async () => {
    await enregistrerFiche('dossiers_meres_ptme', { id: 'apres-la-sauvegarde', statut: 'z' }, 'u');
    const texte = fichierAvecNode(contenuComplet(), PHRASE, { sansIterations: true });
    expect(JSON.parse(texte).iterations).toBeUndefined();
    // Le fichier tel que choisi dans l'écran (Blob) : son texte n'est lu qu'ici.
    const r = await restaurerSauvegarde({ texte: new Blob([texte]), phrase: PHRASE, utilisateur: 'Directrice' });
    expect(r).toEqual({
      fini: true,
      message: 'Sauvegarde restaurée : 5 module(s), 5 fiche(s).',
      tables: 5,
      lignes: 5,
      structure: STRUCTURE,
    });
    expect(await db.fiches('dossiers_meres_ptme').toArray()).toEqual([fiche('dossiers_meres_ptme-1')]);
    expect((await lireStructure()).nomOrganisme).toBe('CSI Talangaï');
    expect((await journalOrdonne()).at(-1)).toMatchObject({
      action: 'RESTAURATION_SAUVEGARDE',
      cible: 'base_locale',
      details: 'tables=5;lignes=5',
      utilisateur: 'Directrice',
    });
  });

  test('table absente laissée telle quelle (4 modules) ; liste vide = table vidée ; structure partielle posée sur les défauts', async () => {
    await enregistrerFiche('depistage_pcr_nourrisson', { id: 'garde', statut: 'a' }, 'u');
    await enregistrerFiche('suivi_arv_grossesse', { id: 'efface', statut: 'a' }, 'u');
    const contenu = contenuComplet();
    delete contenu.depistage_pcr_nourrisson;
    contenu.suivi_arv_grossesse = [];
    contenu.structure = { nomOrganisme: 'Maternité de Makélékélé' };
    const r = await restaurerSauvegarde({ texte: fichierAvecNode(contenu, PHRASE, { iterations: 1000, compact: true }), phrase: PHRASE, utilisateur: 'u' });
    expect(r.fini && r.message).toBe('Sauvegarde restaurée : 4 module(s), 3 fiche(s).');
    expect(r.fini && r.structure).toEqual({ ...structureParDefaut(), nomOrganisme: 'Maternité de Makélékélé' });
    expect((await db.fiches('depistage_pcr_nourrisson').toArray()).map((f) => f.id)).toEqual(['garde']);
    expect(await db.fiches('suivi_arv_grossesse').count()).toBe(0);
  });

  const contenuSansId = () => ({ ...contenuComplet(), accouchement_prophylaxie: [fiche('a'), { statut: 'sans id' }] });
  const contenuIdNumerique = () => ({ ...contenuComplet(), accouchement_prophylaxie: [{ ...fiche('a'), id: 12 }] });
  const contenuTableTexte = () => ({ ...contenuComplet(), suivi_arv_grossesse: 'effacer' });
  const contenuTableNulle = () => ({ ...contenuComplet(), suivi_arv_grossesse: null });
  const nodeAvec = (contenu: unknown, o = {}) => fichierAvecNode(contenu, PHRASE, { iterations: 1000, ...o });
  const altere = () => {
    const e = JSON.parse(nodeAvec(contenuComplet()));
    e.donnees[5] ^= 1;
    return JSON.stringify(e, null, 2);
  };

  // Toutes les fautes donnent le même message et ne changent rien : ni fiche, ni journal, ni identité.
  test.each<[string, () => string, string?]>([
    ['mauvaise phrase', () => nodeAvec(contenuComplet()), 'mauvaise phrase'],
    ['donnée altérée (étiquette)', altere],
    ['texte qui n’est pas du JSON', () => 'pas une sauvegarde'],
    ['itérations absurdes (10¹²) : refusé sans dériver', () => nodeAvec(contenuComplet()).replace('"iterations": 1000', '"iterations": 1000000000000')],
    ['fiche sans id', () => nodeAvec(contenuSansId())],
    ['id numérique', () => nodeAvec(contenuIdNumerique())],
    ['table présente mais texte', () => nodeAvec(contenuTableTexte())],
    ['table présente mais nulle', () => nodeAvec(contenuTableNulle())],
    ['contenu qui n’est pas un objet', () => nodeAvec([1, 2])],
    ['contenu qui n’est pas du JSON', () => nodeAvec(null, { texteClair: '{"dossiers_meres_ptme": [' })],
  ])('%s : rien ne change', async (_nom, fabriquer, phrase = PHRASE) => {
    await enregistrerFiche('dossiers_meres_ptme', { id: 'garde', statut: 'a' }, 'u');
    await db.parametres.put({ cle: 'structure', valeur: { nomOrganisme: 'Avant' } });
    const avant = await etatBase();
    const etapes: EtapeSauvegarde[] = [];
    const debut = performance.now();
    const r = await restaurerSauvegarde({ texte: fabriquer(), phrase, utilisateur: 'u', suivi: (e) => etapes.push(e) });
    expect(r).toEqual({ fini: false, erreur: MESSAGE_RESTAURATION_INVALIDE });
    expect(await etatBase()).toEqual(avant);
    if (_nom.startsWith('itérations')) {
      expect(etapes).not.toContain('derivation');
      expect(performance.now() - debut).toBeLessThan(5000);
    }
  });
});
