import { afterEach, beforeEach, describe, expect, test, vi } from 'vitest';
import type { FicheModule } from '../../coeur/stockage/types';
import { CLE_WIFI_FILE_HORS_LIGNE, CLE_WIFI_JETON_SECONDAIRE } from '../../coeur/stockage/clesStockage';
import { etiquetteAppareil } from './etiquetteAppareil';
import { ajouterALaFile, lireFile, retirerFicheDeLaFile, superposerFile, type RequeteMutation } from './fileHorsLigne';
import { corpsMutation, MESSAGES, rejouerFile } from './echanges';
import { construireRequete } from './requeteMutation';
import { creerSessionCollaborateur } from './session';
import { texteBandeau } from './BandeauCollaborateur';
import type { Envoi } from './reseau';

// Stockage web en mémoire, comme celui d'un navigateur (le test tourne sous Node).
class StockageMemoire {
  private m = new Map<string, string>();
  getItem(k: string) {
    return this.m.has(k) ? (this.m.get(k) as string) : null;
  }
  setItem(k: string, v: string) {
    this.m.set(k, String(v));
  }
  removeItem(k: string) {
    this.m.delete(k);
  }
}
let local: StockageMemoire;
let session: StockageMemoire;
beforeEach(() => {
  local = new StockageMemoire();
  session = new StockageMemoire();
  vi.stubGlobal('window', { localStorage: local, sessionStorage: session });
});
afterEach(() => vi.unstubAllGlobals());

const fiche = (id: string, extra: Record<string, unknown> = {}) => ({ id, op_uuid: `op-${id}`, version_enregistrement: 1, ...extra }) as unknown as FicheModule;
const upsert = (op: string, id: string, table = 'dossiers_meres_ptme'): RequeteMutation => ({ op_uuid: op, type: 'upsert', table, record: fiche(id, { op_uuid: op }), cree_le: 't' });
const suppression = (op: string, id: string, table = 'dossiers_meres_ptme'): RequeteMutation => ({ op_uuid: op, type: 'delete', table, id, cree_le: 't' });

type Reponse = { statut: number; corps: unknown } | 'panne';
/** Faux maître : chaque requête reçoit la réponse suivante de son chemin ; les requêtes sont gardées. */
function fauxMaitre(reponses: Record<string, Reponse[]>) {
  const recues: { chemin: string; corps: unknown; jeton: string }[] = [];
  const envoyer: Envoi = async (chemin, init) => {
    const cle = chemin.split('?')[0];
    const entetes = (init.headers ?? {}) as Record<string, string>;
    recues.push({ chemin, corps: init.body ? JSON.parse(String(init.body)) : undefined, jeton: entetes.Authorization ?? '' });
    const r = reponses[cle]?.shift() ?? { statut: 200, corps: { ok: true, revision: 1, tables: {} } };
    if (r === 'panne') throw new TypeError('Failed to fetch');
    return new Response(JSON.stringify(r.corps), { status: r.statut, headers: { 'content-type': 'application/json' } });
  };
  return { envoyer, recues };
}

test.each([
  ['Mozilla/5.0 (Linux; Android 13; SM-A145F) AppleWebKit/537.36 Chrome/120 Mobile', 'Téléphone / Tablette Android'],
  ['Mozilla/5.0 (iPhone; CPU iPhone OS 17_0 like Mac OS X)', 'iPhone / iPad'],
  ['Mozilla/5.0 (iPad; CPU OS 16_0 like Mac OS X)', 'iPhone / iPad'],
  ['Mozilla/5.0 (Windows NT 10.0; Win64; x64)', 'Ordinateur Windows'],
  ['Mozilla/5.0 (Macintosh; Intel Mac OS X 14_0)', 'Ordinateur Mac'],
  ['Mozilla/5.0 (X11; Linux x86_64) HeadlessChrome/156', 'Navigateur collaborateur'],
  ['', 'Navigateur collaborateur'],
])('libellé de l’appareil : %s → %s', (agent, attendu) => {
  expect(etiquetteAppareil(agent)).toBe(attendu);
});

describe('file hors ligne', () => {
  test('même op_uuid : l’ancienne retirée, la nouvelle à la fin ; deux éditions hors ligne gardent deux requêtes', () => {
    let file = ajouterALaFile([], upsert('a', 'm1'));
    file = ajouterALaFile(file, upsert('b', 'm1'));
    file = ajouterALaFile(file, upsert('c', 'm2'));
    expect(file.map((r) => r.op_uuid)).toEqual(['a', 'b', 'c']);
    file = ajouterALaFile(file, { ...upsert('a', 'm1'), cree_le: 'plus tard' });
    expect(file.map((r) => r.op_uuid)).toEqual(['b', 'c', 'a']);
    expect(file[2].cree_le).toBe('plus tard');
  });

  test.each([
    ['absente', null],
    ['illisible', '{pas du json'],
    ['pas un tableau', '{"op_uuid":"x"}'],
  ])('valeur %s → file vide', (_cas, brut) => {
    if (brut !== null) local.setItem(CLE_WIFI_FILE_HORS_LIGNE, brut);
    expect(lireFile('c1')).toEqual([]);
  });

  test('tables de travail : remplacement, ajout en tête, suppression, dans l’ordre de la file', () => {
    const tables = { dossiers_meres_ptme: [fiche('m1', { nom: 'A' }), fiche('m2')], autre: [fiche('x')] };
    const file = [
      upsert('o1', 'm1'),
      upsert('o2', 'm9'),
      suppression('o3', 'm2'),
      { ...upsert('o4', 'm1'), record: fiche('m1', { nom: 'B' }) },
      upsert('o5', 'n1', 'consultations'),
    ];
    const r = superposerFile(tables, file);
    expect(r.dossiers_meres_ptme.map((f) => f.id)).toEqual(['m9', 'm1']);
    expect(r.dossiers_meres_ptme[1].nom).toBe('B');
    expect(r.consultations.map((f) => f.id)).toEqual(['n1']);
    expect(tables.dossiers_meres_ptme).toHaveLength(2);
  });

  test('retirer une fiche de la file : ses upserts et suppressions de cette table seulement', () => {
    const file = [upsert('a', 'm1'), suppression('b', 'm1'), upsert('c', 'm2'), upsert('d', 'm1', 'autre')];
    expect(retirerFicheDeLaFile(file, 'dossiers_meres_ptme', 'm1').map((r) => r.op_uuid)).toEqual(['c', 'd']);
  });
});

test('requête de mutation : membres dans l’ordre, base_version seulement pour une fiche existante, force à l’envoi', () => {
  const existante = construireRequete({ type: 'upsert', table: 't', id: 'm1', op_uuid: 'o', record: fiche('m1'), base_version: 3 }, 'T');
  expect(Object.keys(corpsMutation(existante, false))).toEqual(['op_uuid', 'type', 'table', 'record', 'base_version', 'cree_le', 'force']);
  const nouvelle = construireRequete({ type: 'upsert', table: 't', id: 'm2', op_uuid: 'o2', record: fiche('m2') }, 'T');
  expect(Object.keys(nouvelle)).toEqual(['op_uuid', 'type', 'table', 'record', 'cree_le']);
  const suppr = construireRequete({ type: 'delete', table: 't', id: 'm3', op_uuid: 'o3' }, 'T');
  expect(corpsMutation(suppr, true)).toEqual({ op_uuid: 'o3', type: 'delete', table: 't', id: 'm3', cree_le: 'T', force: true });
});

describe('rejeu de la file', () => {
  const trois = [upsert('a', 'm1'), upsert('b', 'm2'), upsert('c', 'm3')];
  test.each<[string, Reponse[], { traitees: string[]; injoignable: boolean; conflits: number }]>([
    ['réseau coupé sur la deuxième : la première part, deuxième et troisième restent', [{ statut: 200, corps: { ok: true } }, 'panne'], { traitees: ['a'], injoignable: true, conflits: 0 }],
    ['refus du rôle (403) : retirée sans message, la suite part', [{ statut: 403, corps: { ok: false, erreur: 'Rôle Lecteur' } }], { traitees: ['a', 'b', 'c'], injoignable: false, conflits: 0 }],
    ['409 sur un upsert : conflit recueilli, la suite part', [{ statut: 200, corps: { ok: true } }, { statut: 409, corps: { ok: false, conflit: true, current: { id: 'm2', version_enregistrement: 5 } } }], { traitees: ['a', 'b', 'c'], injoignable: false, conflits: 1 }],
    ['réponse illisible : comme un réseau coupé', [{ statut: 200, corps: 'pas un objet' }], { traitees: [], injoignable: true, conflits: 0 }],
  ])('%s', async (_cas, reponses, attendu) => {
    const maitre = fauxMaitre({ '/api/wifi/mutate': reponses });
    const issue = await rejouerFile(maitre.envoyer, 'j', trois);
    expect(issue.type).toBe('termine');
    if (issue.type !== 'termine') return;
    expect([...issue.traitees]).toEqual(attendu.traitees);
    expect(issue.injoignable).toBe(attendu.injoignable);
    expect(issue.conflits).toHaveLength(attendu.conflits);
    expect(maitre.recues.every((r) => (r.corps as { force: boolean }).force === false)).toBe(true);
  });

  test('401 : la session finit avec les mots du maître, rien n’est retiré', async () => {
    const maitre = fauxMaitre({ '/api/wifi/mutate': [{ statut: 401, corps: { ok: false, erreur: 'Session révoquée par le Propriétaire.' } }] });
    expect(await rejouerFile(maitre.envoyer, 'j', trois)).toEqual({ type: 'session-finie', message: 'Session révoquée par le Propriétaire.' });
  });
});

describe('session', () => {
  const compte = { id: 'c1', identifiant: 'awa', nom_complet: 'Awa', role: 'operateur' };
  const instantane = (tables: Record<string, unknown[]>, revision = 2) => ({ statut: 200, corps: { ok: true, revision, compte, structure: { nomOrganisme: 'CSI' }, tables } });

  async function ouverte(reponses: Record<string, Reponse[]>, conflits: unknown[] = []) {
    const maitre = fauxMaitre(reponses);
    const s = creerSessionCollaborateur({ envoyer: maitre.envoyer, surConflits: (c) => conflits.push(...c), maintenantIso: () => 'T' });
    await s.ouvrir('jeton-1', compte as never, { nomOrganisme: 'CSI' } as never);
    return { s, maitre };
  }
  const changement = (id: string, op: string, base?: number) => ({ type: 'upsert' as const, table: 'dossiers_meres_ptme', id, op_uuid: op, record: fiche(id, { op_uuid: op }), base_version: base });

  test('hors ligne : mis en file, montré dans les tables, puis vidé dans l’ordre au retour du réseau', async () => {
    const { s, maitre } = await ouverte({
      '/api/wifi/snapshot': [instantane({ dossiers_meres_ptme: [fiche('m0')] }), instantane({ dossiers_meres_ptme: [fiche('m0'), fiche('n1'), fiche('n2')] }, 5)],
      '/api/wifi/mutate': ['panne', 'panne', { statut: 200, corps: { ok: true } }, { statut: 200, corps: { ok: true } }],
    });
    expect(session.getItem(CLE_WIFI_JETON_SECONDAIRE)).toBe('jeton-1');
    const r1 = await s.soumettre(changement('n1', 'o1'));
    expect(r1).toMatchObject({ ok: true, horsLigne: true, message: MESSAGES.horsLigne });
    // La file n'est pas vide : le second changement tente d'abord le rejeu, qui échoue, et rejoint la file.
    const r2 = await s.soumettre(changement('n2', 'o2'));
    expect(r2.horsLigne).toBe(true);
    expect(s.etat()).toMatchObject({ attente: 2, enLigne: false });
    expect(s.etat().tables.dossiers_meres_ptme.map((f) => f.id)).toEqual(['n2', 'n1', 'm0']);

    await s.synchroniser();
    expect(s.etat()).toMatchObject({ attente: 0, enLigne: true });
    const envoyees = maitre.recues.filter((r) => r.chemin === '/api/wifi/mutate').map((r) => (r.corps as RequeteMutation).op_uuid);
    // Envoi direct raté, rejeu raté avant le second changement, puis la file dans l'ordre.
    expect(envoyees).toEqual(['o1', 'o1', 'o1', 'o2']);
    expect(maitre.recues.every((r) => r.jeton === 'Bearer jeton-1')).toBe(true);
  });

  test('409 : conflit pour le shell (local envoyé, distant du maître), message de conflit', async () => {
    const conflits: unknown[] = [];
    const { s } = await ouverte({ '/api/wifi/mutate': [{ statut: 409, corps: { ok: false, conflit: true, current: { id: 'm1', nom: 'maître' } } }] }, conflits);
    const r = await s.soumettre(changement('m1', 'o1', 2));
    expect(r).toEqual({ ok: false, conflit: true, message: MESSAGES.conflit });
    expect(conflits).toEqual([{ table: 'dossiers_meres_ptme', id: 'm1', local: fiche('m1', { op_uuid: 'o1' }), distant: { id: 'm1', nom: 'maître' }, source: 'wifi' }]);
    expect(s.etat().attente).toBe(0);
  });

  test.each<[string, Reponse, string]>([
    ['403 sans erreur', { statut: 403, corps: { ok: false } }, MESSAGES.refusRole],
    ['409 sur une suppression', { statut: 409, corps: { ok: false } }, MESSAGES.refusConflit],
    ['400 avec les mots du maître', { statut: 400, corps: { ok: false, erreur: 'Enregistrement manquant.' } }, 'Enregistrement manquant.'],
    ['ok faux sans erreur', { statut: 200, corps: { ok: false } }, MESSAGES.refusMaitre],
  ])('refus (%s) : montré, rien en file', async (_cas, reponse, message) => {
    const { s } = await ouverte({ '/api/wifi/mutate': [reponse] });
    const r = await s.soumettre({ type: 'delete', table: 'dossiers_meres_ptme', id: 'm1', op_uuid: 'o1' });
    expect(r).toEqual({ ok: false, message });
    expect(s.etat().attente).toBe(0);
  });

  test('révocation pendant le rejeu : session finie avec les mots du maître, file gardée sur le téléphone', async () => {
    local.setItem(CLE_WIFI_FILE_HORS_LIGNE, JSON.stringify([{ ...upsert('a', 'm1'), compte: 'c1' }]));
    const { s } = await ouverte({ '/api/wifi/mutate': [{ statut: 401, corps: { ok: false, erreur: 'Ce compte a été révoqué par le Propriétaire.' } }] });
    await s.synchroniser();
    expect(s.etat()).toMatchObject({ jeton: '', compte: null, message: 'Ce compte a été révoqué par le Propriétaire.', attente: 0 });
    expect(JSON.parse(local.getItem(CLE_WIFI_FILE_HORS_LIGNE) ?? '[]')).toEqual([{ ...upsert('a', 'm1'), compte: 'c1' }]);
    expect(session.getItem(CLE_WIFI_JETON_SECONDAIRE)).toBeNull();
    expect(await s.soumettre(changement('m2', 'o2'))).toEqual({ ok: false, message: MESSAGES.sessionInactive });
  });

  test('file par compte : un autre compte ne voit ni ne rejoue les changements laissés, rien n’en est effacé', async () => {
    const laisses = [{ ...upsert('z', 'autre-fiche'), compte: 'c9' }, upsert('ancienne', 'sans-compte')];
    local.setItem(CLE_WIFI_FILE_HORS_LIGNE, JSON.stringify([laisses[0], { ...upsert('a', 'm1'), compte: 'c1' }, laisses[1]]));
    const { s, maitre } = await ouverte({ '/api/wifi/snapshot': [instantane({ dossiers_meres_ptme: [] })] });
    expect(s.etat()).toMatchObject({ attente: 1, attenteAutresComptes: 2 });
    expect(s.etat().tables.dossiers_meres_ptme.map((f) => f.id)).toEqual(['m1']);
    expect(texteBandeau(s.etat())).toBe(
      "Connecté au Wi-Fi équipe · Awa (Opérateur) · 1 opération(s) en attente · 2 opération(s) en attente d'un autre compte",
    );
    await s.synchroniser();
    const envoyees = maitre.recues.filter((r) => r.chemin === '/api/wifi/mutate').map((r) => r.corps as Record<string, unknown>);
    expect(envoyees.map((c) => c.op_uuid)).toEqual(['a']);
    expect(envoyees[0]).not.toHaveProperty('compte');
    // Seule la part de ce compte a quitté la file ; celle des autres reste telle quelle.
    expect(JSON.parse(local.getItem(CLE_WIFI_FILE_HORS_LIGNE) ?? '[]')).toEqual(laisses);
    expect(s.etat()).toMatchObject({ attente: 0, attenteAutresComptes: 2 });
  });

  test.each<[string, Reponse, string]>([
    ['maître injoignable', 'panne', MESSAGES.reseauInaccessible],
    ['401 sans erreur', { statut: 401, corps: { ok: false } }, MESSAGES.sessionExpiree],
    ['401 avec erreur', { statut: 401, corps: { ok: false, erreur: 'Session révoquée par le Propriétaire.' } }, 'Session révoquée par le Propriétaire.'],
  ])('reprise échouée (%s) : jeton retiré, message pour l’écran de connexion', async (_cas, reponse, message) => {
    session.setItem(CLE_WIFI_JETON_SECONDAIRE, 'ancien');
    const maitre = fauxMaitre({ '/api/wifi/snapshot': [reponse] });
    const s = creerSessionCollaborateur({ envoyer: maitre.envoyer, surConflits: () => undefined });
    await s.reprendre();
    expect(s.etat()).toMatchObject({ jeton: '', compte: null, message });
    expect(session.getItem(CLE_WIFI_JETON_SECONDAIRE)).toBeNull();
  });

  test('reprise réussie, puis déconnexion : requête de sortie envoyée, jeton retiré, message', async () => {
    session.setItem(CLE_WIFI_JETON_SECONDAIRE, 'garde');
    const maitre = fauxMaitre({ '/api/wifi/snapshot': [instantane({ dossiers_meres_ptme: [fiche('m1')] })] });
    const s = creerSessionCollaborateur({ envoyer: maitre.envoyer, surConflits: () => undefined });
    await s.reprendre();
    expect(s.etat()).toMatchObject({ jeton: 'garde', compte, enLigne: true });
    expect(s.etat().tables.dossiers_meres_ptme).toHaveLength(1);
    s.deconnecter('Vous avez été déconnecté de l’équipe.');
    await Promise.resolve();
    expect(maitre.recues.at(-1)).toMatchObject({ chemin: '/api/wifi/logout', jeton: 'Bearer garde' });
    expect(s.etat()).toMatchObject({ jeton: '', compte: null });
    expect(s.etat().tables.dossiers_meres_ptme).toEqual([]);
  });
});
