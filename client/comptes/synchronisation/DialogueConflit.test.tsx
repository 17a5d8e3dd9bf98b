// @vitest-environment jsdom
import 'fake-indexeddb/auto';
import { act, useState } from 'react';
import { createRoot, type Root } from 'react-dom/client';
import { afterEach, beforeEach, describe, expect, test } from 'vitest';
import { db, type FicheModule } from '../../coeur/stockage';
import { baseNeuve, journalOrdonne } from '../../coeur/stockage/outilsTest';
import type { ConflitEnAttente } from '../../coeur/socle/conflits';
import { module1 } from '../../coeur/catalogue';
import { CoucheConflits } from './CoucheConflits';

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

const T = 'dossiers_meres_ptme';
const fiche = (id: string, version: number | undefined, champs: Record<string, unknown>): FicheModule =>
  ({
    id,
    op_uuid: `op-${id}`,
    ...(version === undefined ? {} : { version_enregistrement: version }),
    cree_le: '2026-01-01T00:00:00.000Z',
    modifie_le: '2026-01-02T00:00:00.000Z',
    est_exemple: false,
    est_formation: false,
    ...champs,
  }) as FicheModule;

const conflit = (id: string, statutLocal: string, statutDistant: string, table = T): ConflitEnAttente => ({
  table,
  id,
  local: fiche(id, 3, { code_patiente: 'DOS-1', statut: statutLocal, observations: null }),
  distant: fiche(id, undefined, { statut: statutDistant, code_patiente: 'DOS-1', champ_inconnu: 'x' }),
  source: 'paquet',
});

let conteneur: HTMLDivElement;
let racine: Root;
let recomptes = 0;

function Banc({ initiaux }: { initiaux: ConflitEnAttente[] }) {
  const [liste, setListe] = useState<readonly ConflitEnAttente[]>(initiaux);
  return (
    <CoucheConflits
      liste={liste}
      retirer={(c) => setListe((l) => l.filter((x) => x !== c))}
      reporter={() => setListe([])}
      contexte={{ utilisateur: 'directrice', recompter: () => recomptes++ }}
    />
  );
}

const texte = (selecteur: string) => conteneur.querySelector(selecteur)?.textContent ?? '';
const bouton = (nom: string) => [...conteneur.querySelectorAll('button')].find((b) => b.textContent === nom)!;
async function attendre(condition: () => boolean) {
  for (let i = 0; i < 200 && !condition(); i++) await act(() => new Promise((ok) => setTimeout(ok, 10)));
  expect(condition()).toBe(true);
}

beforeEach(async () => {
  await baseNeuve();
  recomptes = 0;
  conteneur = document.createElement('div');
  document.body.appendChild(conteneur);
  racine = createRoot(conteneur);
});
afterEach(() => {
  act(() => racine.unmount());
  conteneur.remove();
});

describe('dialogue de conflit', () => {
  test('titre, ligne du module, tableau des champs (libellés, « — », lignes différentes, champs techniques exclus)', () => {
    act(() => racine.render(<Banc initiaux={[conflit('0123456789abcdef', 'Suivie', 'Transférée'), conflit('b', 'x', 'y', 'table_x')]} />));
    expect(texte('h2')).toBe('Conflit de synchronisation (2 restants)');
    expect(texte('.kaloma-conflit-module')).toBe(`Module : ${module1.nom} · Fiche 0123456789ab · Conflit paquet local (.json)`);
    expect([...conteneur.querySelectorAll('thead th')].map((t) => t.textContent)).toEqual([
      'Champ',
      'Ma version locale (v3)',
      'Version distante / Maître (v1)',
    ]);
    const lignes = [...conteneur.querySelectorAll('tbody tr')].map((tr) => [
      ...[...tr.children].map((c) => c.textContent),
      tr.getAttribute('data-differe') ?? '',
    ]);
    const libelle = (cle: string) => module1.champs.find((c) => c.cle === cle)?.libelle;
    expect(lignes).toEqual([
      [libelle('code_patiente'), 'DOS-1', 'DOS-1', ''],
      [libelle('statut'), 'Suivie', 'Transférée', '1'],
      [libelle('observations'), '—', '—', ''],
      ['champ_inconnu', '—', 'x', '1'],
    ]);
  });

  test('« Reporter » avec trois conflits : rien n’est appliqué et le dialogue ne revient pas', async () => {
    act(() => racine.render(<Banc initiaux={[conflit('a', '1', '2'), conflit('b', '1', '2'), conflit('c', '1', '2')]} />));
    expect(texte('h2')).toBe('Conflit de synchronisation (3 restants)');
    act(() => bouton('Reporter').click());
    expect(conteneur.querySelector('[role="dialog"]')).toBeNull();
    // Un nouveau conflit arrive et se résout : les écritures passent une à une, donc si « Reporter » avait
    // appliqué quoi que ce soit, ce serait écrit avant lui.
    act(() => racine.render(<Banc key="suivant" initiaux={[conflit('d', '1', '2')]} />));
    expect(texte('h2')).toBe('Conflit de synchronisation (1 restant)');
    act(() => bouton('Prendre la version distante').click());
    await attendre(() => conteneur.querySelector('[role="dialog"]') === null);
    expect((await db.fiches(T).toArray()).map((f) => f.id)).toEqual(['d']);
    expect((await journalOrdonne()).map((e) => e.cible)).toEqual([`${T}:d`]);
  });

  test('« Garder ma version locale » puis « Prendre la version distante » : écriture, journal, message, conflit suivant', async () => {
    const premier = conflit('aaaaaaaaaaaa-1', 'Locale', 'Distante');
    const second = conflit('bbbbbbbbbbbb-2', 'Locale', 'Distante');
    act(() => racine.render(<Banc initiaux={[premier, second]} />));
    act(() => bouton('Garder ma version locale').click());
    expect(bouton('Garder ma version locale').disabled).toBe(true);
    expect(bouton('Prendre la version distante').disabled).toBe(true);
    await attendre(() => texte('h2') === 'Conflit de synchronisation (1 restant)');
    expect(texte('[role="status"] span')).toBe('Conflit résolu sur aaaaaaaaaa (version locale conservée).');
    act(() => bouton('Prendre la version distante').click());
    await attendre(() => conteneur.querySelector('[role="dialog"]') === null);
    expect(texte('[role="status"] span')).toBe('Conflit résolu sur bbbbbbbbbb (version distante appliquée).');

    const gardee = await db.fiches(T).get(premier.id);
    expect(gardee).toMatchObject({ statut: 'Locale', version_enregistrement: 4, cree_le: premier.local.cree_le });
    expect(gardee?.op_uuid).not.toBe(premier.local.op_uuid);
    expect(Date.parse(String(gardee?.modifie_le))).toBeGreaterThan(Date.parse(premier.local.modifie_le));
    expect(await db.fiches(T).get(second.id)).toMatchObject({ statut: 'Distante', champ_inconnu: 'x', version_enregistrement: 4 });
    const journal = await journalOrdonne();
    expect(journal.map((e) => [e.utilisateur, e.action, e.cible, e.details])).toEqual([
      ['directrice', 'CONFLIT_RESOLU_LOCAL', `${T}:${premier.id}`, 'version=4'],
      ['directrice', 'CONFLIT_RESOLU_DISTANT', `${T}:${second.id}`, 'version=4'],
    ]);
    expect(recomptes).toBe(2);
  });

  test('un échec d’écriture laisse le conflit en tête avec un message', async () => {
    const mauvais = conflit('z', '1', '2', 'table_inconnue');
    act(() => racine.render(<Banc initiaux={[mauvais]} />));
    act(() => bouton('Prendre la version distante').click());
    await attendre(() => texte('[role="status"] span') !== '');
    expect(texte('[role="status"] span')).toBe('Erreur inattendue : Table de fiches inconnue : table_inconnue');
    expect(texte('h2')).toBe('Conflit de synchronisation (1 restant)');
    expect(bouton('Prendre la version distante').disabled).toBe(false);
  });
});
