// @vitest-environment jsdom
import { act, useState } from 'react';
import { createRoot, type Root } from 'react-dom/client';
import { afterEach, beforeEach, describe, expect, test, vi } from 'vitest';
import { ChampDate } from './ChampDate';
import { calendrierOuvert, fermerCalendriers } from './calendrier';
import { aujourdhuiFr } from './dates';

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

let conteneur: HTMLDivElement;
let racine: Root;
let valeurs: string[];
let erreurs: string[];

function Banc({ initiale, obligatoire = true, erreur }: { initiale: string; obligatoire?: boolean; erreur?: string }) {
  const [valeur, setValeur] = useState(initiale);
  return (
    <ChampDate
      libelle="Date d'inclusion"
      valeur={valeur}
      obligatoire={obligatoire}
      erreur={erreur}
      onErreurChange={(e) => erreurs.push(e)}
      onChange={(v) => {
        valeurs.push(v);
        setValeur(v);
      }}
    />
  );
}

function monter(initiale = '', options: { obligatoire?: boolean; erreur?: string } = {}) {
  act(() => racine.render(<Banc initiale={initiale} {...options} />));
}

const saisie = () => conteneur.querySelector<HTMLInputElement>('input[type="text"]')!;
const boutonCalendrier = () => conteneur.querySelector<HTMLButtonElement>('button[aria-label="Ouvrir le calendrier pour Date d\'inclusion"]')!;
const dialogue = () => conteneur.querySelector<HTMLElement>('[role="dialog"]');
const erreurAffichee = () => conteneur.querySelector('.kaloma-erreur')?.textContent ?? '';
const bouton = (texte: string) => [...conteneur.querySelectorAll('button')].find((b) => b.textContent === texte)!;

function taper(texte: string) {
  const setter = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value')!.set!;
  act(() => {
    setter.call(saisie(), texte);
    saisie().dispatchEvent(new Event('input', { bubbles: true }));
  });
}
const cliquer = (el: HTMLElement) => act(() => el.click());
const quitter = () => act(() => saisie().dispatchEvent(new FocusEvent('focusout', { bubbles: true })));
const ouvrir = () => cliquer(boutonCalendrier());

beforeEach(() => {
  conteneur = document.createElement('div');
  document.body.append(conteneur);
  racine = createRoot(conteneur);
  valeurs = [];
  erreurs = [];
});
afterEach(() => {
  act(() => racine.unmount());
  conteneur.remove();
});

describe('saisie masquée', () => {
  test('attributs du champ et du bouton', () => {
    monter();
    const s = saisie();
    expect([s.inputMode, s.maxLength, s.autocomplete, s.placeholder]).toEqual(['numeric', 10, 'off', 'JJ/MM/AAAA']);
    expect(boutonCalendrier().title).toBe('Choisir dans le calendrier (sélection directe année / décennie)');
    expect(conteneur.querySelector('input[type="date"]')).not.toBeNull();
  });

  test.each([
    ['20112026', '20/11/2026', ''],
    ['2026-11-20', '20/11/2026', ''],
    ['3', '3', ''],
    ['32', '32', 'Le jour doit être compris entre 01 et 31.'],
    ['3113', '31/13', 'Le mois doit être compris entre 01 et 12.'],
    ['31042026', '31/04/2026', "La date 31/04/2026 n'existe pas dans le calendrier."],
  ])('frappe %j → %j, erreur %j', (texte, masque, erreur) => {
    monter();
    taper(texte);
    expect(valeurs.at(-1)).toBe(masque);
    expect(saisie().value).toBe(masque);
    expect(erreurAffichee()).toBe(erreur);
    expect(saisie().getAttribute('aria-invalid')).toBe(erreur ? 'true' : null);
  });

  test.each([
    ['', true, 'La date est obligatoire (format JJ/MM/AAAA).'],
    ['', false, ''],
    ['20/11', true, 'Format attendu : JJ/MM/AAAA (ex. 20/11/2026).'],
    ['20/11/2026', true, ''],
  ])('en quittant %j (obligatoire %s) → %j', (initiale, obligatoire, erreur) => {
    monter(initiale, { obligatoire });
    quitter();
    expect(erreurAffichee()).toBe(erreur);
    expect(erreurs.at(-1)).toBe(erreur);
  });

  test('l’erreur du formulaire s’affiche tant que le champ n’a pas la sienne', () => {
    monter('20/11/2026', { erreur: 'Erreur du formulaire' });
    expect(erreurAffichee()).toBe('Erreur du formulaire');
    taper('32');
    expect(erreurAffichee()).toBe('Le jour doit être compris entre 01 et 31.');
  });

  test('double-clic : sélection du segment sous le curseur', () => {
    monter('20/11/2026');
    saisie().setSelectionRange(4, 4);
    act(() => saisie().dispatchEvent(new MouseEvent('dblclick', { bubbles: true })));
    expect([saisie().selectionStart, saisie().selectionEnd]).toEqual([3, 5]);
  });
});

describe('calendrier', () => {
  test('s’ouvre sur le mois de la valeur ; choisir un jour pose la date et ferme', () => {
    monter('20/11/2026');
    ouvrir();
    expect(dialogue()?.getAttribute('aria-label')).toBe("Calendrier Date d'inclusion");
    const [mois, annee] = dialogue()!.querySelectorAll('select');
    expect([mois.value, annee.value]).toEqual(['11', '2026']);
    expect(mois.options[0].text).toBe('Janvier');
    expect([annee.options[0].text, annee.options[annee.options.length - 1].text]).toEqual(['1920', '2050']);
    expect([...dialogue()!.querySelectorAll('.kaloma-calendrier-semaine')].map((e) => e.textContent)).toEqual([
      'Lu', 'Ma', 'Me', 'Je', 'Ve', 'Sa', 'Di',
    ]);
    expect(dialogue()!.querySelector('.actif')?.textContent).toBe('20');
    // 1er novembre 2026 = dimanche : six cases vides avant.
    const grille = dialogue()!.querySelector('.kaloma-calendrier-grille')!;
    expect([...grille.children].slice(7, 14).map((c) => c.textContent)).toEqual(['', '', '', '', '', '', '1']);
    cliquer(bouton('5'));
    expect(valeurs.at(-1)).toBe('05/11/2026');
    expect(dialogue()).toBeNull();
  });

  test('valeur invalide : le calendrier s’ouvre sur le mois courant', () => {
    monter('15/13');
    ouvrir();
    const [mois, annee] = dialogue()!.querySelectorAll('select');
    expect([mois.value, annee.value]).toEqual([String(new Date().getMonth() + 1), String(new Date().getFullYear())]);
    expect(dialogue()!.querySelector('.actif')).toBeNull();
  });

  test('décennies bornées à 1920 et 2050', () => {
    monter('15/06/1925');
    ouvrir();
    const annee = () => dialogue()!.querySelectorAll('select')[1].value;
    cliquer(bouton('-10a'));
    expect(annee()).toBe('1920');
    for (let i = 0; i < 14; i++) cliquer(bouton('+10a'));
    expect(annee()).toBe('2050');
    expect(bouton('-10a').title).toBe('Reculer de 10 ans');
    expect(bouton('+10a').title).toBe('Avancer de 10 ans');
  });

  test('Aujourd’hui pose la date du jour et efface l’erreur', () => {
    monter('');
    taper('32');
    ouvrir();
    cliquer(bouton("Aujourd'hui"));
    expect(valeurs.at(-1)).toBe(aujourdhuiFr());
    expect(erreurAffichee()).toBe('');
    expect(dialogue()).toBeNull();
  });

  test('Système : la réponse AAAA-MM-JJ est convertie, validée, posée, et le calendrier se ferme', () => {
    monter('20/11/2026');
    ouvrir();
    const natif = conteneur.querySelector<HTMLInputElement>('input[type="date"]')!;
    const picker = vi.fn();
    Object.defineProperty(natif, 'showPicker', { value: picker, configurable: true });
    cliquer(bouton('Système'));
    expect(bouton('Système').title).toBe('Sélecteur système');
    expect(picker).toHaveBeenCalledOnce();
    expect(natif.value).toBe('2026-11-20');
    const setter = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value')!.set!;
    act(() => {
      setter.call(natif, '2027-02-03');
      natif.dispatchEvent(new Event('input', { bubbles: true }));
    });
    expect(valeurs.at(-1)).toBe('03/02/2027');
    expect(dialogue()).toBeNull();
  });

  test('se ferme : Échap (qui ne va pas plus loin), « kaloma-back-cal », pression à l’extérieur, Fermer', () => {
    const ecouteFenetre = vi.fn();
    window.addEventListener('keydown', ecouteFenetre);
    try {
      monter('20/11/2026');
      ouvrir();
      expect(calendrierOuvert()).toBe(true);
      act(() => {
        saisie().dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape', bubbles: true }));
      });
      expect(dialogue()).toBeNull();
      expect(ecouteFenetre).not.toHaveBeenCalled();

      ouvrir();
      act(() => fermerCalendriers());
      expect(calendrierOuvert()).toBe(false);

      ouvrir();
      act(() => dialogue()!.dispatchEvent(new MouseEvent('pointerdown', { bubbles: true })));
      expect(dialogue()).not.toBeNull();
      act(() => document.body.dispatchEvent(new MouseEvent('pointerdown', { bubbles: true })));
      expect(dialogue()).toBeNull();

      ouvrir();
      cliquer(bouton('Fermer'));
      expect(dialogue()).toBeNull();
      // Sans calendrier ouvert, Échap suit son chemin.
      act(() => {
        saisie().dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape', bubbles: true }));
      });
      expect(ecouteFenetre).toHaveBeenCalledOnce();
    } finally {
      window.removeEventListener('keydown', ecouteFenetre);
    }
  });
});
