// @vitest-environment jsdom
import { act, useState } from 'react';
import { createRoot, type Root } from 'react-dom/client';
import { afterEach, beforeEach, describe, expect, test } from 'vitest';
import type { DefinitionChamp } from '../../catalogue/types';
import { ChampSaisie } from './ChampSaisie';

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

let conteneur: HTMLDivElement;
let racine: Root;
let recues: unknown[];

const agencement = { cle: 'x', profil: 'modere', poidsBase: 1, ligneIndex: 0, pourcentage: 50 } as const;

function Banc({ champ, initiale }: { champ: DefinitionChamp; initiale: unknown }) {
  const [valeur, setValeur] = useState<unknown>(initiale);
  return (
    <ChampSaisie
      champ={champ}
      valeur={valeur}
      obligatoire={champ.obligatoire === true}
      devise="FCFA"
      agencement={agencement}
      colonneMobile="full"
      changer={(_cle, v) => {
        recues.push(v);
        setValeur(v);
      }}
    />
  );
}

const monter = (champ: DefinitionChamp, initiale: unknown) => act(() => racine.render(<Banc champ={champ} initiale={initiale} />));
const controle = <T extends HTMLElement>() => conteneur.querySelector<T>('#champ-x')!;
const erreurAffichee = () => conteneur.querySelector('.kaloma-erreur-champ')?.textContent ?? '';

function taper(texte: string) {
  const setter = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value')!.set!;
  act(() => {
    setter.call(controle(), texte);
    controle().dispatchEvent(new Event('input', { bubbles: true }));
  });
}

beforeEach(() => {
  conteneur = document.createElement('div');
  document.body.append(conteneur);
  racine = createRoot(conteneur);
  recues = [];
});
afterEach(() => {
  act(() => racine.unmount());
  conteneur.remove();
});

describe('liste de choix : entrée « — Choisir — », valeur stockée hors de la liste visible et choisie', () => {
  const statut: DefinitionChamp = { cle: 'x', libelle: 'Statut', type: 'statut', options: ['Suivi prénatal actif', 'Transférée'] };
  const exige: DefinitionChamp = { ...statut, obligatoire: true };
  test.each<[string, DefinitionChamp, unknown, string, string[]]>([
    ['facultatif, valeur de la liste', statut, 'Transférée', 'Transférée', ['— Choisir —', 'Suivi prénatal actif', 'Transférée']],
    ['valeur venue d’un import ou d’un autre appareil', statut, 'Annulée', 'Annulée', ['— Choisir —', 'Suivi prénatal actif', 'Transférée', 'Annulée']],
    ['obligatoire, rien de choisi', exige, '', '', ['— Choisir —', 'Suivi prénatal actif', 'Transférée']],
    ['obligatoire, une fois choisi', exige, 'Transférée', 'Transférée', ['Suivi prénatal actif', 'Transférée']],
  ])('%s', (_cas, champ, stockee, choisie, options) => {
    monter(champ, stockee);
    const choix = controle<HTMLSelectElement>();
    expect(choix.value).toBe(choisie);
    expect([...choix.options].map((o) => o.text)).toEqual(options);
  });
});

describe('nombres tapés à la française', () => {
  test.each<[DefinitionChamp['type'], string, unknown, string]>([
    ['montant', '2 500,50', 2500.5, ''],
    ['montant', '25 000', 25000, ''],
    ['entier', '4', 4, ''],
    ['entier', '1,5', '1,5', 'Le champ « Nombre de CPN » attend un nombre entier (sans virgule).'],
  ])('%s : « %s »', (type, texte, valeur, erreur) => {
    monter({ cle: 'x', libelle: 'Nombre de CPN', type }, '');
    taper(texte);
    expect(recues.at(-1)).toBe(valeur);
    expect(erreurAffichee()).toBe(erreur);
    expect(controle<HTMLInputElement>().value).toBe(texte);
  });
});
