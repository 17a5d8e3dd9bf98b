import { afterEach, beforeEach, expect, test } from 'vitest';
import { NOM_FONCTION_HOTE } from './detection';
import { AVIS_ONEDRIVE, definirCompteDocuments, documentEnAttente, memoriserDossierChoisi, reinitialiserDocumentsPoste } from './documentsPoste';
import { enregistrerFichier } from './operations';
import { normaliserEtatPareFeu } from './pareFeu';

const global = globalThis as unknown as Record<string, unknown>;
const stockageAvant = Object.getOwnPropertyDescriptor(globalThis, 'localStorage');
beforeEach(() => {
  const valeurs = new Map<string, string>();
  Object.defineProperty(globalThis, 'localStorage', {
    configurable: true,
    value: { getItem: (c: string) => valeurs.get(c) ?? null, setItem: (c: string, v: string) => valeurs.set(c, v), removeItem: (c: string) => valeurs.delete(c) },
  });
  reinitialiserDocumentsPoste();
});
afterEach(() => {
  delete global[NOM_FONCTION_HOTE];
  if (stockageAvant) Object.defineProperty(globalThis, 'localStorage', stockageAvant);
  else delete global.localStorage;
});

/** Hôte de bureau témoin : Documents sous OneDrive, sauf pour un dossier choisi ; écriture refusée sur demande. */
function hote(options: { refus?: string } = {}) {
  const appels: [string, Record<string, unknown>][] = [];
  global[NOM_FONCTION_HOTE] = async (commande: string, args: Record<string, unknown>) => {
    appels.push([commande, args]);
    const dossier = typeof args.dossierBase === 'string' ? args.dossierBase : 'C:\\users\\Élodie\\OneDrive\\Documents\\KALOMA PTME';
    if (commande === 'dossier_documents') return JSON.stringify({ dossier, onedrive: dossier.includes('OneDrive'), racine_onedrive: '' });
    if (commande === 'enregistrer_fichier_local') {
      if (options.refus) throw new Error(options.refus);
      return `${dossier}\\${String(args.nomFichier)}`;
    }
    throw new Error(`commande inattendue ${commande}`);
  };
  return appels;
}

test('Documents sous OneDrive : l’avis est donné une seule fois dans la session, au premier enregistrement', async () => {
  hote();
  await definirCompteDocuments('compte-1', 'KALOMA PTME');
  const premier = await enregistrerFichier('a.pdf', 'application/pdf', 'QQ==');
  expect(premier.ok).toBe(true);
  expect(premier.message).toBe(`Fichier enregistré dans : C:\\users\\Élodie\\OneDrive\\Documents\\KALOMA PTME\\a.pdf ${AVIS_ONEDRIVE}`);
  const second = await enregistrerFichier('b.pdf', 'application/pdf', 'QQ==');
  expect(second.message).toBe('Fichier enregistré dans : C:\\users\\Élodie\\OneDrive\\Documents\\KALOMA PTME\\b.pdf');
});

test('dossier choisi par compte : passé à l’hôte pour ce compte seulement, et plus d’avis OneDrive hors de OneDrive', async () => {
  const appels = hote();
  await definirCompteDocuments('compte-1', 'KALOMA PTME');
  await memoriserDossierChoisi('compte-1', 'D:\\Documents PTME', 'KALOMA PTME');
  const r = await enregistrerFichier('a.pdf', 'application/pdf', 'QQ==');
  expect(r.message).toBe('Fichier enregistré dans : D:\\Documents PTME\\a.pdf');
  expect(appels.at(-1)).toEqual(['enregistrer_fichier_local', { dossierApp: 'KALOMA PTME', nomFichier: 'a.pdf', contenuBase64: 'QQ==', ouvrirApres: false, dossierBase: 'D:\\Documents PTME' }]);
  await definirCompteDocuments('compte-2', 'KALOMA PTME');
  await enregistrerFichier('b.pdf', 'application/pdf', 'QQ==');
  expect(appels.at(-1)?.[1]).not.toHaveProperty('dossierBase');
});

test('accès refusé : le message de l’hôte est montré et le document reste gardé jusqu’au nouvel essai réussi', async () => {
  const refus = 'Accès refusé au dossier « C:\\users\\Élodie\\Documents\\KALOMA PTME » : KALOMA PTME ne peut pas y écrire.';
  hote({ refus });
  await definirCompteDocuments('compte-1', 'KALOMA PTME');
  const r = await enregistrerFichier('fiche.pdf', 'application/pdf', 'JVBERi0=', true);
  expect(r).toEqual({ ok: false, message: `Échec d'enregistrement Windows : ${refus}` });
  expect(documentEnAttente()).toEqual({ nomFichier: 'fiche.pdf', typeMime: 'application/pdf', contenuBase64: 'JVBERi0=', ouvrirApres: true, message: r.message });
  hote();
  expect((await enregistrerFichier('fiche.pdf', 'application/pdf', 'JVBERi0=', true)).ok).toBe(true);
  expect(documentEnAttente()).toBeNull();
});

test('état du pare-feu : réponses de l’hôte lues, « sans objet » et réponses illisibles ignorées', () => {
  const cas: [unknown, ReturnType<typeof normaliserEtatPareFeu>][] = [
    ['{"autorise":false,"profil":"public","regle_bloquante":true}', { autorise: false, profil: 'public', regle_bloquante: true }],
    [{ autorise: true, profil: 'prive', regle_bloquante: false }, { autorise: true, profil: 'prive', regle_bloquante: false }],
    ['{"autorise":"inconnu","profil":"bizarre"}', { autorise: 'inconnu', profil: 'inconnu', regle_bloquante: false }],
    ['{"autorise":"sans_objet","profil":"sans_objet","regle_bloquante":false}', null],
    ['pas du json', null],
    [null, null],
  ];
  for (const [brut, attendu] of cas) expect(normaliserEtatPareFeu(brut)).toEqual(attendu);
});
