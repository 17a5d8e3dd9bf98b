// @vitest-environment jsdom
import { act } from 'react';
import { createRoot, type Root } from 'react-dom/client';
import { afterEach, beforeEach, expect, test } from 'vitest';
import { NOM_FONCTION_HOTE } from '../coeur/hote/detection';
import { documentEnAttente, reinitialiserDocumentsPoste } from '../coeur/hote/documentsPoste';
import { enregistrerFichier } from '../coeur/hote/operations';
import { RelanceEnregistrement } from './RelanceEnregistrement';

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;
const global = globalThis as unknown as Record<string, unknown>;
let conteneur: HTMLDivElement;
let racine: Root;

beforeEach(() => {
  reinitialiserDocumentsPoste();
  conteneur = document.createElement('div');
  document.body.appendChild(conteneur);
  racine = createRoot(conteneur);
});
afterEach(() => {
  act(() => racine.unmount());
  conteneur.remove();
  delete global[NOM_FONCTION_HOTE];
});

const bouton = (texte: string) => [...conteneur.querySelectorAll('button')].find((b) => b.textContent === texte);

test('un document refusé reste proposé ; « Enregistrer de nouveau » le réécrit une fois le dossier autorisé', async () => {
  let refuser = true;
  const ecrits: unknown[] = [];
  global[NOM_FONCTION_HOTE] = async (commande: string, args: Record<string, unknown>) => {
    if (commande !== 'enregistrer_fichier_local') throw new Error(commande);
    if (refuser) throw new Error('Accès refusé au dossier « C:\\Users\\awa\\Documents\\KALOMA PTME » : KALOMA PTME ne peut pas y écrire.');
    ecrits.push(args);
    return `C:\\Users\\awa\\Documents\\KALOMA PTME\\${String(args.nomFichier)}`;
  };
  await act(async () => racine.render(<RelanceEnregistrement />));
  expect(conteneur.textContent).toBe('');

  await act(async () => void (await enregistrerFichier('fiche.pdf', 'application/pdf', 'JVBERi0=')));
  expect(conteneur.textContent).toMatch(/Accès refusé au dossier[\s\S]*« fiche\.pdf » n'est pas perdu/);

  refuser = false;
  await act(async () => bouton('Enregistrer de nouveau')!.click());
  expect(ecrits).toEqual([{ dossierApp: 'KALOMA PTME', nomFichier: 'fiche.pdf', contenuBase64: 'JVBERi0=', ouvrirApres: false }]);
  expect(documentEnAttente()).toBeNull();
  expect(conteneur.textContent).toMatch(/Fichier enregistré dans : C:\\Users\\awa\\Documents\\KALOMA PTME\\fiche\.pdf/);
  expect(bouton('Enregistrer de nouveau')).toBeUndefined();
});

test('« Abandonner » retire le document gardé', async () => {
  global[NOM_FONCTION_HOTE] = async () => {
    throw new Error('Accès refusé');
  };
  await act(async () => racine.render(<RelanceEnregistrement />));
  await act(async () => void (await enregistrerFichier('liste.csv', 'text/csv', 'QQ==')));
  await act(async () => bouton('Abandonner')!.click());
  expect(documentEnAttente()).toBeNull();
  expect(conteneur.textContent).toBe('');
});
