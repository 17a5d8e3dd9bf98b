import { expect, test } from 'vitest';
import { sonderCollaborateur, type IndicesPage } from './sondeCollaborateur';

const indices = (o: Partial<IndicesPage>): IndicesPage => ({ invite: '', cheminRejoindre: false, baliseWifi: false, hotePresent: false, ...o });
const json = (corps: unknown, status = 200) => async () => new Response(JSON.stringify(corps), { status, headers: { 'content-type': 'application/json' } });
const html = async () => new Response('<!doctype html>', { status: 200, headers: { 'content-type': 'text/html' } });
const panne = async (): Promise<Response> => {
  throw new TypeError('Failed to fetch');
};
const jamais = async (): Promise<Response> => {
  throw new Error('aucune requête attendue');
};

test.each([
  ['ni balise ni indice d’URL : propriétaire, sans requête', indices({}), jamais, false],
  ['hôte présent sans indice d’URL : propriétaire, même avec la balise', indices({ hotePresent: true, baliseWifi: true }), jamais, false],
  ['code d’invitation, serveur injoignable : collaborateur', indices({ invite: '123456' }), panne, true],
  ['code d’invitation, réponse 404 : collaborateur', indices({ invite: '123456' }), json({}, 404), true],
  ['balise seule, serveur injoignable : propriétaire', indices({ baliseWifi: true }), panne, false],
  ['balise, appareil maître qui répond : collaborateur', indices({ baliseWifi: true }), json({ mode_principal: true, app_nom: 'KALOMA PTME', app_version: '1.0.0', structure_nom: 'CSI', revision: 4 }), true],
  ['chemin de ralliement, réponse HTML : propriétaire', indices({ cheminRejoindre: true }), html, false],
  ['chemin de ralliement, JSON sans mode principal : selon l’URL', indices({ cheminRejoindre: true }), json({ ok: true }), true],
])('%s', async (_cas, ind, requete, attendu) => {
  expect((await sonderCollaborateur(ind, requete)).collaborateur).toBe(attendu);
});

test('la réponse de l’appareil maître est gardée pour l’écran de connexion', async () => {
  const r = await sonderCollaborateur(indices({ invite: '654321' }), json({ mode_principal: true, app_nom: 'KALOMA PTME', app_version: '1.0.0', structure_nom: 'CSI Ouenzé', revision: 9 }));
  expect(r).toEqual({ collaborateur: true, codeInvitation: '654321', info: { app_nom: 'KALOMA PTME', app_version: '1.0.0', structure_nom: 'CSI Ouenzé', revision: 9 } });
});
