import 'fake-indexeddb/auto';
import { afterEach, beforeEach, describe, expect, test, vi } from 'vitest';
import { tablesModules } from '../../coeur/catalogue/modules';
import { db } from '../../coeur/stockage/base';
import { enregistrerFiche, genererExemples } from '../../coeur/stockage';
import { baseNeuve } from '../../coeur/stockage/outilsTest';
import { structureParDefaut } from '../../coeur/structure';
import type { DossierSauvegardes, Reponse } from '../../coeur/hote/dossierSauvegardes';
import { activerSauvegardeAuto, lireReglageAuto, MESSAGE_PHRASE_AUTO_COURTE, MESSAGE_PHRASES_DIFFERENTES, sauvegarderAutomatiquement } from './automatique';
import { lireRappel } from './rappel';
import { restaurerSauvegarde } from './sauvegarde';
import { dechiffrerCompactAvecNode } from './outilsTest';

vi.setConfig({ testTimeout: 60_000 });

const PHRASE = 'clé du site de Bacongo';
const DOSSIER = '/media/cle/Sauvegardes';
const STRUCTURE = { ...structureParDefaut(), nomOrganisme: 'CMS Bacongo' };
const MANUELLE = 'ptm-sauvegarde-1765700000000.kaloma.json';

/** Dossier en mémoire qui liste tout ce qu'il contient (fichiers manuels et autres compris) : le tri revient au client. */
function dossierEnMemoire() {
  const fichiers = new Map<string, string>([
    [MANUELLE, 'manuelle'],
    ['notes.txt', 'notes'],
  ]);
  let panneEcriture = '';
  let alterationLecture = false;
  const ok = <T,>(valeur: T): Reponse<T> => ({ ok: true, valeur });
  const hote: DossierSauvegardes = {
    dossierParDefaut: async () => ok(DOSSIER),
    verifier: async (d) => (d === DOSSIER ? ok(d) : { ok: false, message: 'Création dossier impossible : Permission denied' }),
    ecrire: async (_d, nom, base64) => {
      if (panneEcriture) return { ok: false, message: panneEcriture };
      fichiers.set(nom, Buffer.from(base64, 'base64').toString('utf8'));
      return ok(`${DOSSIER}/${nom}`);
    },
    lire: async (_d, nom) => {
      const texte = fichiers.get(nom) ?? '';
      return ok(Buffer.from(alterationLecture ? texte.replace(/"donnees_b64": "./, '"donnees_b64": "/') : texte).toString('base64'));
    },
    lister: async () => ok([...fichiers.keys()].sort()),
    supprimer: async (_d, nom) => {
      fichiers.delete(nom);
      return ok(null);
    },
  };
  return {
    hote,
    fichiers,
    pannerEcriture: (m: string) => (panneEcriture = m),
    alterer: (v: boolean) => (alterationLecture = v),
  };
}

const jour = (j: number, h = 8, mois = 11) => new Date(2026, mois, j, h, 0, 0);

beforeEach(async () => {
  vi.useFakeTimers({ toFake: ['Date'] });
  vi.setSystemTime(jour(1, 7));
  await baseNeuve();
});
afterEach(() => vi.useRealTimers());

async function activer(disque: ReturnType<typeof dossierEnMemoire>) {
  const r = await activerSauvegardeAuto({ phrase: PHRASE, confirmation: PHRASE, dossier: DOSSIER, hote: disque.hote, iterations: 1000 });
  expect(r).toEqual({ ok: true, message: `Sauvegarde automatique activée dans : ${DOSSIER}` });
}

describe('activation', () => {
  test.each([
    ['phrase de 7 caractères', 'abcdefg', 'abcdefg', DOSSIER, MESSAGE_PHRASE_AUTO_COURTE],
    ['confirmation différente', PHRASE, `${PHRASE} `, DOSSIER, MESSAGE_PHRASES_DIFFERENTES],
    ['dossier non inscriptible', PHRASE, PHRASE, '/protege', 'Création dossier impossible : Permission denied'],
  ])('%s : refusée, rien n’est rangé', async (_nom, phrase, confirmation, dossier, message) => {
    const disque = dossierEnMemoire();
    expect(await activerSauvegardeAuto({ phrase, confirmation, dossier, hote: disque.hote, iterations: 1000 })).toEqual({ ok: false, message });
    expect(await lireReglageAuto()).toBeNull();
  });

  test('seule une clé non extractible est rangée, jamais la phrase', async () => {
    await activer(dossierEnMemoire());
    const reglage = await lireReglageAuto();
    expect(reglage?.cle.extractable).toBe(false);
    expect(reglage?.cle.usages.sort()).toEqual(['decrypt', 'encrypt']);
    expect([reglage?.sel.length, reglage?.iterations, reglage?.dossier]).toEqual([16, 1000, DOSSIER]);
    const tout = JSON.stringify(await db.parametres.toArray(), (_c, v) => (v instanceof Uint8Array ? Buffer.from(v).toString('latin1') : v));
    expect(tout).not.toContain(PHRASE);
    await expect(crypto.subtle.exportKey('raw', reglage!.cle)).rejects.toThrow();
  });
});

describe('un mois de sauvegardes automatiques', () => {
  test('7 jours et 4 semaines gardés, fichiers manuels intacts, dernier fichier restauré sur un profil neuf avec la phrase seule', async () => {
    const disque = dossierEnMemoire();
    await activer(disque);
    const journal: string[] = [];
    // Décembre 2026 : une fiche modifiée chaque jour sauf le 10 ; deux ouvertures de session par jour.
    for (let j = 1; j <= 31; j++) {
      vi.setSystemTime(jour(j, 7));
      if (j !== 10) await enregistrerFiche('dossiers_meres_ptme', { id: `m-${j}`, statut: `jour ${j}` }, 'u');
      for (const h of [8, 14]) {
        vi.setSystemTime(jour(j, h));
        const r = await sauvegarderAutomatiquement({ structure: STRUCTURE, hote: disque.hote });
        journal.push(`${j}@${h}:${r.fait ? (r.ok ? 'faite' : r.message) : r.raison}`);
      }
    }
    expect(journal.filter((l) => l.startsWith('1@') || l.startsWith('10@') || l.startsWith('11@'))).toEqual([
      '1@8:faite',
      '1@14:deja-faite',
      '10@8:sans-changement',
      '10@14:sans-changement',
      '11@8:faite',
      '11@14:deja-faite',
    ]);
    expect(journal.filter((l) => l.endsWith(':faite'))).toHaveLength(30);
    const auto = (j: number) => `ptm-sauvegarde-auto-202612${String(j).padStart(2, '0')}-080000.kaloma.json`;
    // Jours gardés : 25 à 31 ; semaines ISO plus anciennes : la plus récente de chacune (24 = jeudi de S52,
    // 20 = dimanche de S51, 13 = dimanche de S50, 6 = dimanche de S49).
    expect([...disque.fichiers.keys()].sort()).toEqual([MANUELLE, 'notes.txt', ...[6, 13, 20, 24, 25, 26, 27, 28, 29, 30, 31].map(auto)].sort());
    expect(disque.fichiers.get(MANUELLE)).toBe('manuelle');

    // Un autre poste : base neuve, la phrase et le dernier fichier suffisent.
    const attendu = Object.fromEntries(await Promise.all(tablesModules.map(async (t) => [t, await db.fiches(t).toArray()] as const)));
    const dernier = disque.fichiers.get(auto(31))!;
    expect(JSON.parse(dechiffrerCompactAvecNode(dernier, PHRASE)).dossiers_meres_ptme).toHaveLength(30);
    await baseNeuve();
    const r = await restaurerSauvegarde({ texte: dernier, phrase: PHRASE, utilisateur: 'u' });
    expect(r.fini && r.message).toBe('Sauvegarde restaurée : 5 module(s), 30 fiche(s).');
    for (const t of tablesModules) expect(await db.fiches(t).toArray()).toEqual(attendu[t]);
  });
});

describe('échecs et rappel', () => {
  test('échec montré jusqu’au succès suivant ; fichier qui ne se relit pas = échec ; rappel après 7 jours avec changements', async () => {
    const disque = dossierEnMemoire();
    await genererExemples('u');
    expect(await lireRappel(jour(7, 9))).toEqual({ ligne: 'Dernière sauvegarde : aucune', rappel: false });
    expect((await lireRappel(jour(8, 9))).rappel).toBe(true);

    await activer(disque);
    vi.setSystemTime(jour(8, 9));
    disque.pannerEcriture('Dossier de sauvegarde introuvable : /media/cle/Sauvegardes');
    const panne = await sauvegarderAutomatiquement({ structure: STRUCTURE, hote: disque.hote });
    expect(panne).toEqual({ fait: true, ok: false, message: 'Échec de la sauvegarde automatique : Dossier de sauvegarde introuvable : /media/cle/Sauvegardes' });
    expect((await lireRappel(jour(8, 9))).echec).toBe(panne.fait && panne.message);

    disque.pannerEcriture('');
    disque.alterer(true);
    const alteree = await sauvegarderAutomatiquement({ structure: STRUCTURE, hote: disque.hote, forcer: true });
    expect(alteree.fait && !alteree.ok && alteree.message).toBe('Échec de la sauvegarde automatique : le fichier écrit ne se relit pas à l’identique.');

    disque.alterer(false);
    const reussie = await sauvegarderAutomatiquement({ structure: STRUCTURE, hote: disque.hote, forcer: true });
    expect(reussie.fait && reussie.ok).toBe(true);
    expect(await lireRappel(jour(8, 10))).toEqual({ ligne: 'Dernière sauvegarde : 08/12/2026 (0 jour)', rappel: false });
    // Sept jours plus tard sans aucun changement : pas de bandeau ; un changement le fait paraître.
    expect(await lireRappel(jour(16, 10))).toEqual({ ligne: 'Dernière sauvegarde : 08/12/2026 (8 jours)', rappel: false });
    vi.setSystemTime(jour(16, 10));
    await enregistrerFiche('dossiers_meres_ptme', { id: 'nouvelle', statut: 'a' }, 'u');
    expect((await lireRappel(jour(16, 11))).rappel).toBe(true);
  });
});
