// @vitest-environment jsdom
import { act } from 'react';
import { createRoot, type Root } from 'react-dom/client';
import { afterEach, beforeEach, expect, test } from 'vitest';
import { NOM_FONCTION_HOTE } from '../../coeur/hote/detection';
import { BOUTON_PARE_FEU, EncartPareFeu } from './EncartPareFeu';

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;
const global = globalThis as unknown as Record<string, unknown>;

let conteneur: HTMLDivElement;
let racine: Root;
let messages: string[];
let appels: [string, Record<string, unknown>][];

beforeEach(() => {
  conteneur = document.createElement('div');
  document.body.appendChild(conteneur);
  racine = createRoot(conteneur);
  messages = [];
  appels = [];
});
afterEach(() => {
  act(() => racine.unmount());
  conteneur.remove();
  delete global[NOM_FONCTION_HOTE];
});

/** Hôte témoin : un état avant l'autorisation, un autre après. */
function hote(avant: unknown, apres: unknown = avant) {
  global[NOM_FONCTION_HOTE] = async (commande: string, args: Record<string, unknown>) => {
    appels.push([commande, args]);
    if (commande === 'etat_pare_feu') return JSON.stringify(avant);
    if (commande === 'autoriser_pare_feu') return JSON.stringify(apres);
    throw new Error(commande);
  };
}

async function rendre(port = 47820) {
  await act(async () => racine.render(<EncartPareFeu port={port} relecture={false} surMessage={(m) => messages.push(m)} />));
  await act(async () => undefined);
}

const bouton = () => [...conteneur.querySelectorAll('button')].find((b) => b.textContent === BOUTON_PARE_FEU);

test('états lus : blocage expliqué avec le bouton, état illisible dit avec le bouton, autorisé sans bouton, hors Windows rien', async () => {
  const cas: [unknown, RegExp | null, boolean][] = [
    [{ autorise: false, profil: 'public', regle_bloquante: true }, /classé « Public »[\s\S]*Une règle du pare-feu bloque KALOMA PTME[\s\S]*ne pourront pas joindre ce PC/, true],
    [{ autorise: false, profil: 'prive', regle_bloquante: false }, /classé « Privé »[\s\S]*Aucune règle du pare-feu n'autorise/, true],
    [{ autorise: 'inconnu', profil: 'inconnu', regle_bloquante: false }, /n'a pas pu être lu sur ce poste[\s\S]*n'a pas pu dire comment ce réseau est classé/, true],
    [{ autorise: true, profil: 'prive', regle_bloquante: false }, /laisse les téléphones de ce réseau joindre KALOMA PTME/, false],
    [{ autorise: 'sans_objet', profil: 'sans_objet', regle_bloquante: false }, null, false],
  ];
  for (const [etat, texte, avecBouton] of cas) {
    hote(etat);
    // Un encart neuf par cas : l'état n'est lu qu'au montage.
    act(() => racine.unmount());
    racine = createRoot(conteneur);
    await rendre();
    if (texte) expect(conteneur.textContent).toMatch(texte);
    else expect(conteneur.textContent).toBe('');
    expect(!!bouton()).toBe(avecBouton);
  }
});

test('autorisation : port du partage en usage, publics seulement cochés (avec avertissement), état relu montré', async () => {
  hote({ autorise: false, profil: 'public', regle_bloquante: true }, { autorise: true, profil: 'public', regle_bloquante: false });
  await rendre(50123);
  const caseDesPublics = conteneur.querySelector<HTMLInputElement>('input[type="checkbox"]')!;
  expect(conteneur.textContent).not.toMatch(/Déconseillé/);
  await act(async () => caseDesPublics.click());
  expect(conteneur.textContent).toMatch(/Déconseillé : sur un réseau public/);
  await act(async () => bouton()!.click());
  expect(appels.filter(([c]) => c === 'autoriser_pare_feu')).toEqual([['autoriser_pare_feu', { port: 50123, reseaux_publics: true }]]);
  expect(messages).toEqual(['Pare-feu : KALOMA PTME est autorisé sur les réseaux privés et publics (port 50123).']);
  expect(bouton()).toBeUndefined();
});

test('accord refusé : le message le dit, le bouton reste', async () => {
  hote({ autorise: false, profil: 'prive', regle_bloquante: false });
  global[NOM_FONCTION_HOTE] = async (commande: string) => {
    if (commande === 'etat_pare_feu') return '{"autorise":false,"profil":"prive","regle_bloquante":false}';
    throw new Error("Autorisation annulée : le pare-feu n'a pas été modifié (l'accord d'un administrateur est nécessaire).");
  };
  await rendre();
  await act(async () => bouton()!.click());
  expect(messages).toEqual(["Pare-feu inchangé : Autorisation annulée : le pare-feu n'a pas été modifié (l'accord d'un administrateur est nécessaire)."]);
  expect(bouton()).toBeDefined();
});
