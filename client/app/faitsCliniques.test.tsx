// @vitest-environment jsdom
import 'fake-indexeddb/auto';
import { act } from 'react';
import { createRoot, type Root } from 'react-dom/client';
import { afterEach, beforeEach, describe, expect, test } from 'vitest';
import { choixCouvrants, ficheAvec, modulesNouveautes } from '../coeur/catalogue/faitsCliniques.fixture';
import type { DefinitionModule } from '../coeur/catalogue/types';
import { construireCsv } from '../coeur/espace/csv/export';
import { analyserCsv } from '../coeur/espace/csv/import';
import type { Fiche } from '../coeur/espace/liste/types';
import { CarteFiche } from '../coeur/formulaire/carte/CarteFiche';
import { cleBrouillonModule, ecrireBrouillonNouvelle } from '../coeur/formulaire/saisie/brouillon';
import { Formulaire } from '../coeur/formulaire/saisie/Formulaire';
import { NOM_FONCTION_HOTE } from '../coeur/hote';
import { db } from '../coeur/stockage';
import { baseNeuve } from '../coeur/stockage/outilsTest';
import { exporterPaquetSync, importerPaquetSync } from '../comptes/synchronisation/echange';

// Chaque issue réelle ajoutée aux listes, et les dates de l'enfant, par chaque chemin d'une fiche : choisie dans le
// formulaire, enregistrée, montrée sur la carte, exportée en CSV et relue, portée par un paquet de synchronisation.
// Les fichiers et paquets d'avant (sans les nouvelles colonnes) s'importent et s'ouvrent comme avant.

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

const DATES_ENFANT = ['date_arret_allaitement', 'date_naissance_enfant'];

let conteneur: HTMLDivElement;
let racine: Root;

beforeEach(async () => {
  await baseNeuve();
  localStorage.clear();
  conteneur = document.createElement('div');
  document.body.appendChild(conteneur);
  racine = createRoot(conteneur);
});
afterEach(() => {
  act(() => racine.unmount());
  conteneur.remove();
  delete (globalThis as Record<string, unknown>)[NOM_FONCTION_HOTE];
});

function saisir(element: HTMLInputElement | HTMLSelectElement, valeur: string) {
  Object.getOwnPropertyDescriptor(Object.getPrototypeOf(element) as object, 'value')!.set!.call(element, valeur);
  element.dispatchEvent(new Event(element instanceof HTMLSelectElement ? 'change' : 'input', { bubbles: true }));
}

const bouton = (texte: string) => [...conteneur.querySelectorAll('button')].find((b) => b.textContent === texte)!;

async function attendre(condition: () => boolean) {
  for (let i = 0; i < 300 && !condition(); i++) await act(() => new Promise((ok) => setTimeout(ok, 10)));
  expect(condition()).toBe(true);
}

function monterFormulaire(module: DefinitionModule, fiche: Fiche | null, surEnregistre: (r: Fiche | undefined) => void = () => undefined) {
  act(() =>
    racine.render(
      <Formulaire
        ctx={{ module, utilisateur: 'awa', formation: false }}
        fiche={fiche}
        devise="FCFA"
        peutEcrire
        surSale={() => undefined}
        surMessage={() => undefined}
        surEnregistre={surEnregistre}
        surQuitter={() => undefined}
        surEntrainement={() => undefined}
      />,
    ),
  );
}

/**
 * Nouvelle fiche : le reste de la saisie vient d'un brouillon repris, les nouveautés sont choisies dans leurs
 * listes (ou tapées pour les dates) puis la fiche est enregistrée par le bouton du formulaire.
 */
async function saisirParFormulaire(module: DefinitionModule, choix: Record<string, string>, i: number): Promise<Fiche> {
  // Le brouillon porte les choix de l'exemple : les nouveautés les remplacent à l'écran.
  ecrireBrouillonNouvelle(cleBrouillonModule(module.id, false), ficheAvec(module, {}, i));
  let enregistree: Fiche | undefined;
  monterFormulaire(module, null, (r) => (enregistree = r));
  await act(async () => bouton('Reprendre').click());
  for (const [cle, valeur] of Object.entries(choix)) {
    const controle = conteneur.querySelector<HTMLInputElement | HTMLSelectElement>(`#champ-${cle}`)!;
    if (controle instanceof HTMLSelectElement) expect([...controle.options].map((o) => o.value), cle).toContain(valeur);
    act(() => saisir(controle, valeur));
    expect(controle.value, cle).toBe(valeur);
  }
  await act(async () => bouton('Enregistrer').click());
  await attendre(() => enregistree !== undefined);
  return enregistree!;
}

/** Texte de chaque case de la carte, par clé de champ. */
function carte(module: DefinitionModule, fiche: Fiche): Record<string, string> {
  act(() =>
    racine.render(
      <CarteFiche
        module={module}
        fiche={fiche}
        devise="FCFA"
        nomOrganisme="CSI Talangaï"
        droits={{ peutEcrire: false, peutSupprimer: false }}
        surSupprimer={() => undefined}
        surModifier={() => undefined}
        surMessage={() => undefined}
      />,
    ),
  );
  const cases = [...conteneur.querySelectorAll('.kaloma-carte-item dd')].map((dd) => dd.textContent ?? '');
  return Object.fromEntries(module.champs.map((c, i) => [c.cle, cases[i]]));
}

/** Paquet exporté par l'hôte d'essai, tel qu'il serait écrit sur la clé USB. */
async function paquetExporte(): Promise<string> {
  let contenu = '';
  (globalThis as Record<string, unknown>)[NOM_FONCTION_HOTE] = async (_commande: string, args: Record<string, unknown>) => {
    contenu = Buffer.from(String(args.contenuBase64), 'base64').toString('utf8');
    return `/tmp/${String(args.nomFichier)}`;
  };
  expect(await exporterPaquetSync()).toMatch(/^Paquet de synchronisation exporté/);
  return contenu;
}

const importer = (texte: string) =>
  importerPaquetSync(new Blob([texte]), { utilisateur: 'awa', ajouterConflits: () => undefined, recompter: () => undefined });

describe.each(modulesNouveautes().map((m) => [m.id, m] as const))('%s : issues réelles et dates de l’enfant', (_id, module) => {
  test('choisies dans le formulaire, enregistrées, sur la carte, en CSV aller-retour et dans un paquet', async () => {
    const tousLesChoix = choixCouvrants(module);
    const stockees: Fiche[] = [];
    for (const [i, choix] of tousLesChoix.entries()) {
      const fiche = await saisirParFormulaire(module, choix, i);
      const stockee = (await db.fiches(module.table).get(String(fiche.id))) as Fiche;
      expect(stockee, JSON.stringify(choix)).toMatchObject(choix);
      expect(carte(module, stockee)).toMatchObject(choix);
      stockees.push(stockee);
    }

    // CSV exporté puis relu : chaque valeur de champ revient telle quelle, sans problème signalé.
    const relu = analyserCsv(construireCsv(module.champs, stockees), module);
    if (!relu.ok) throw new Error(relu.message);
    expect(relu.problemes).toEqual([]);
    relu.lignes.forEach(({ valeurs }, i) => {
      for (const c of module.champs) expect(valeurs[c.cle] ?? '', `${c.cle} ligne ${i}`).toEqual(stockees[i][c.cle] ?? '');
    });

    // Un fichier d'avant, sans les colonnes des dates de l'enfant : importé sans problème, ces dates vides.
    const ancien = analyserCsv(construireCsv(module.champs.filter((c) => !DATES_ENFANT.includes(c.cle)), stockees), module);
    if (!ancien.ok) throw new Error(ancien.message);
    expect(ancien.problemes).toEqual([]);
    expect(ancien.lignes.map((l) => l.valeurs.statut)).toEqual(stockees.map((f) => f.statut));
    for (const l of ancien.lignes) for (const cle of DATES_ENFANT) expect(l.valeurs[cle] ?? '').toBe('');

    // Paquet exporté, importé dans une installation vide : les mêmes fiches.
    const paquet = await paquetExporte();
    await baseNeuve();
    expect(await importer(paquet)).toBe(`Synchronisation : ${stockees.length} ajouté(s), 0 mis à jour, 0 supprimé(s), 0 conflit(s) à arbitrer.`);
    for (const f of stockees) expect(await db.fiches(module.table).get(String(f.id))).toEqual(f);
  });
});

test('paquet et fiche d’avant les dates de l’enfant : importés, ouverts en carte et en modification comme avant', async () => {
  const module = modulesNouveautes().find((m) => m.id === 'module4')!;
  const ancienne: Fiche = { ...module.exemples[0], id: 'examen-ancien', version_enregistrement: 3, est_exemple: false, est_formation: false };
  const paquet = JSON.stringify({ version_format: 1, appareil_emetteur: 'poste-b', genere_le: '2026-03-02T00:00:00.000Z', tables: { [module.table]: [ancienne] }, tombstones: [] });
  expect(await importer(paquet)).toBe('Synchronisation : 1 ajouté(s), 0 mis à jour, 0 supprimé(s), 0 conflit(s) à arbitrer.');
  const stockee = (await db.fiches(module.table).get('examen-ancien')) as Fiche;
  expect(stockee).toEqual(ancienne);
  expect(carte(module, stockee)).toMatchObject({ date_arret_allaitement: '—', date_naissance_enfant: '—', statut: 'Négatif — Non infecté' });
  monterFormulaire(module, stockee);
  for (const cle of DATES_ENFANT) expect(conteneur.querySelector<HTMLInputElement>(`#champ-${cle}`)!.value).toBe('');
  expect(conteneur.querySelector<HTMLInputElement>('#champ-identifiant_nourrisson')!.value).toBe(ancienne.identifiant_nourrisson);
  expect(bouton('Mettre à jour')).toBeDefined();
});
