// @vitest-environment jsdom
import 'fake-indexeddb/auto';
import { act, useState } from 'react';
import { createRoot, type Root } from 'react-dom/client';
import { afterEach, beforeEach, describe, expect, test } from 'vitest';
import { db } from '../../coeur/stockage/base';
import { baseNeuve, journalOrdonne } from '../../coeur/stockage/outilsTest';
import { listePays, structureParDefaut, type Structure } from '../../coeur/structure';
import { permissionsDuRole } from '../../coeur/droits/roles';
import type { Compte } from '../../coeur/droits/compte';
import { EcranParametres } from './EcranParametres';
import { libellePays } from './enregistrement';

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

let conteneur: HTMLDivElement;
let racine: Root;
/** Identité que la coquille tenait en mémoire au moment de chaque échange demandé. */
let echanges: Structure[];

const COMPTE = { id: 'c1', identifiant: 'awa', role: 'proprietaire' } as Compte;

/** La coquille réduite à l'essentiel : l'identité en usage et l'échange qui la lit. */
function Coquille({ initiale, role = 'proprietaire', collaborateur = false }: { initiale: Structure; role?: string; collaborateur?: boolean }) {
  const [structure, setStructure] = useState(initiale);
  const enUsage = { structure };
  return (
    <EcranParametres
      compte={{ ...COMPTE, role } as Compte}
      permissions={permissionsDuRole(role)}
      structure={structure}
      modeCollaborateur={collaborateur}
      telephone={false}
      ouvrirModule={() => undefined}
      allerA={() => undefined}
      recompter={() => undefined}
      definirStructure={setStructure}
      declencherEchange={() => echanges.push(enUsage.structure)}
    />
  );
}

beforeEach(async () => {
  await baseNeuve();
  echanges = [];
  conteneur = document.createElement('div');
  document.body.appendChild(conteneur);
  racine = createRoot(conteneur);
});
afterEach(() => {
  act(() => racine.unmount());
  conteneur.remove();
});

const champ = <T extends HTMLElement>(id: string) => conteneur.querySelector<T>(`#${id}`)!;
const bouton = (texte: string) => [...conteneur.querySelectorAll('button')].find((b) => b.textContent === texte)!;
const message = () => conteneur.querySelector('.kaloma-alert-info span')?.textContent ?? '';

function saisir(element: HTMLInputElement | HTMLSelectElement | HTMLTextAreaElement, valeur: string) {
  const prototype = Object.getPrototypeOf(element) as object;
  Object.getOwnPropertyDescriptor(prototype, 'value')!.set!.call(element, valeur);
  element.dispatchEvent(new Event(element instanceof HTMLSelectElement ? 'change' : 'input', { bubbles: true }));
}

async function attendre(condition: () => boolean) {
  for (let i = 0; i < 200 && !condition(); i++) await act(() => new Promise((ok) => setTimeout(ok, 10)));
  expect(condition()).toBe(true);
}

describe('écran des paramètres', () => {
  test('pays choisi : devise et mentions réécrites ; enregistrement, journal, identité en usage, puis échange sur la nouvelle', async () => {
    act(() => racine.render(<Coquille initiale={{ ...structureParDefaut(), logoDataUrl: 'data:image/png;base64,AAAA', afficherLogo: true }} />));
    saisir(champ('parametres-nomOrganisme'), 'CSI Talangaï');
    act(() => saisir(champ('parametres-pays'), 'CD'));
    expect(champ<HTMLTextAreaElement>('parametres-mentionsDroite').value).toBe('République démocratique du Congo\nDevise : CDF (CDF)');
    await act(async () => bouton("Enregistrer l'identité").click());
    await attendre(() => message() === 'Identité et préférences documentaires enregistrées.');

    const stockee = (await db.parametres.get('structure'))?.valeur as Structure;
    expect(stockee).toMatchObject({ nomOrganisme: 'CSI Talangaï', paysCode: 'CD', devise: 'CDF', afficherLogo: true, logoDataUrl: 'data:image/png;base64,AAAA' });
    expect((await journalOrdonne()).map((e) => [e.action, e.cible, e.details, e.utilisateur])).toEqual([['MAJ_PARAMETRES', 'structure', 'CSI Talangaï', 'awa']]);
    expect(echanges.map((s) => s.nomOrganisme)).toEqual(['CSI Talangaï']);
  });

  test('« Retour au manuscrit » coupe signature et cachet, garde les images ; interrupteur du logo enregistré aussitôt', async () => {
    const initiale = { ...structureParDefaut(), signatureDataUrl: 'data:image/png;base64,AAAA', cachetDataUrl: 'data:image/png;base64,BBBB', apposerSignature: true, apposerCachet: true };
    act(() => racine.render(<Coquille initiale={initiale} />));
    await act(async () => bouton('Retour au manuscrit').click());
    await attendre(() => message() === 'Retour au manuscrit activé : vos documents laissent un espace libre pour signature manuelle.');
    expect((await db.parametres.get('structure'))?.valeur).toMatchObject({
      apposerSignature: false,
      apposerCachet: false,
      signatureDataUrl: 'data:image/png;base64,AAAA',
      cachetDataUrl: 'data:image/png;base64,BBBB',
    });
    await act(async () => champ<HTMLInputElement>('parametres-afficherLogo').click());
    await attendre(() => (echanges.at(-1)?.afficherLogo ?? false) === true);
    expect((await db.parametres.get('structure'))?.valeur).toMatchObject({ afficherLogo: true, apposerSignature: false });
    expect(echanges.length).toBe(2);
  });

  test.each([
    ['gestionnaire', false],
    ['proprietaire', true],
  ])('rôle %s sur le poste maître, puis en mode collaborateur : rien n’est affiché', (role, collaborateur) => {
    act(() => racine.render(<Coquille initiale={structureParDefaut()} role={role} collaborateur={collaborateur} />));
    expect(conteneur.innerHTML).toBe('');
  });

  test('libellé des pays : nom, indicatif et devise affichée', () => {
    expect(libellePays(listePays[0])).toBe('Cameroun (+237 — FCFA)');
    expect(libellePays(listePays[12])).toBe('République démocratique du Congo (+243 — CDF)');
  });
});
