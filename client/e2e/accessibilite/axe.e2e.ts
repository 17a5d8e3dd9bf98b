import type { Page } from 'playwright-core';
import { afterAll, beforeAll, expect, test } from 'vitest';
import { ouvrirNavigateur, servirDist, type ServeurStatique } from '../outils/navigateur';
import { attendreDemarrage, creerProprietaire, PIN } from '../shell/pages';
import { violationsGraves, type Violation } from './axe';
import { module1 } from '../../coeur/catalogue';
import { questionsEvaluation } from '../../documents/formation/questions';

// Balayage d'accessibilité : chaque écran, thèmes clair et sombre, téléphone et bureau.
// Un état est atteint depuis le précédent, comme le ferait un utilisateur.

let serveur: ServeurStatique;
beforeAll(async () => {
  serveur = await servirDist();
});
afterAll(async () => serveur?.fermer());

const GABARITS = [
  { nom: 'telephone', largeur: 390, hauteur: 844, tactile: true },
  { nom: 'bureau', largeur: 1440, hauteur: 900, tactile: false },
] as const;

type Gabarit = (typeof GABARITS)[number];

/**
 * Écran secondaire : barre latérale sur bureau, menu principal sur téléphone. On attend le titre de l'écran
 * demandé lui-même : le titre de l'écran précédent ne suffit pas.
 */
async function allerA(page: Page, g: Gabarit, bureau: string, menu: string, titre: string | RegExp): Promise<void> {
  if (g.nom === 'bureau' && bureau === 'Paramètres') {
    await page.getByRole('button', { name: 'Paramètres', exact: true }).first().click();
  } else if (g.nom === 'bureau') {
    await page.getByRole('navigation', { name: 'Navigation principale' }).getByRole('button', { name: bureau, exact: true }).click();
  } else {
    await page.getByRole('button', { name: /^Modules/ }).first().click();
    await page.getByRole('navigation', { name: 'Menu principal' }).getByRole('button', { name: menu, exact: true }).click();
  }
  await page.getByRole('heading', { level: 2, name: titre }).waitFor();
}

async function accueil(page: Page): Promise<void> {
  await page.getByRole('button', { name: /Accueil/ }).first().click();
  await page.getByRole('heading', { name: /^Tableau de bord — / }).waitFor();
}

/** États parcourus dans l'ordre ; chacun part de l'état laissé par le précédent. */
const ETATS: { nom: string; atteindre: (page: Page, g: Gabarit) => Promise<void> }[] = [
  { nom: 'mise en route', atteindre: async (page) => attendreDemarrage(page) },
  { nom: 'mise en route — structure', atteindre: async (page) => page.getByRole('button', { name: 'Configurer ma structure' }).click() },
  {
    nom: 'tableau de bord',
    atteindre: async (page) => {
      await page.getByRole('button', { name: 'Précédent' }).click();
      await creerProprietaire(page);
      const exemples = page.getByRole('button', { name: 'Charger des exemples (5 modules)' });
      await exemples.click();
      // Le bouton disparaît quand les exemples sont écrits ; un échec le laisse avec un message, et le test échoue ici.
      await exemples.waitFor({ state: 'detached' });
      await page.locator('.kaloma-indicateur', { hasText: 'Total enregistrements' }).getByText('15', { exact: true }).waitFor();
    },
  },
  {
    nom: 'espace — liste',
    atteindre: async (page) => {
      await page.locator('.kaloma-acces-module').first().click();
      await page.locator('.kaloma-tableau-fiches tbody tr:not(.kaloma-espaceur)').first().waitFor();
    },
  },
  {
    nom: 'espace — fiche',
    atteindre: async (page) => {
      await page.locator('.kaloma-tableau-fiches tbody tr:not(.kaloma-espaceur)').first().getByRole('button', { name: 'Ouvrir' }).click();
      await page.getByRole('button', { name: 'Modifier' }).first().waitFor();
    },
  },
  {
    nom: 'espace — formulaire',
    atteindre: async (page) => {
      await page.getByRole('button', { name: 'Modifier' }).first().click();
      await page.getByRole('heading', { name: /^Modifier — / }).waitFor();
    },
  },
  {
    nom: 'espace — aperçu A4',
    atteindre: async (page) => {
      await page.getByRole('button', { name: /^Annuler|^Retour/ }).first().click();
      // La liste revient, ou la question de sortie d'abord quand le formulaire se dit modifié.
      const quitter = page.getByRole('button', { name: /^Quitter sans enregistrer/ });
      await page.locator('.kaloma-tableau-fiches').or(quitter).first().waitFor();
      if (await quitter.isVisible()) await quitter.click();
      await page.locator('.kaloma-tableau-fiches').waitFor();
      const outils = page.getByRole('button', { name: /^Outils/ });
      if (await outils.isVisible()) await outils.click();
      await page.getByRole('button', { name: 'Aperçu', exact: true }).click();
      await page.getByRole('dialog', { name: /^Aperçu A4/ }).waitFor();
    },
  },
  {
    nom: 'journal',
    atteindre: async (page, g) => {
      await page.keyboard.press('Escape');
      await page.getByRole('dialog', { name: /^Aperçu A4/ }).waitFor({ state: 'detached' });
      if (g.nom === 'bureau') await accueil(page);
      await allerA(page, g, 'Audit', 'Journal SHA-256', "Journal d'audit chaîné (SHA-256)");
      await page.getByRole('button', { name: "Vérifier l'intégrité SHA-256" }).click();
    },
  },
  { nom: 'aide', atteindre: async (page, g) => allerA(page, g, 'Aide', 'Aide interactive', /^Aide interactive hors ligne — /) },
  { nom: 'à propos', atteindre: async (page, g) => allerA(page, g, 'À propos', 'À propos', /^À propos — /) },
  { nom: 'équipe & Wi-Fi local', atteindre: async (page, g) => allerA(page, g, 'Équipe', 'Équipe & Wi-Fi', 'Équipe & Wi-Fi local') },
  { nom: 'paramètres', atteindre: async (page, g) => allerA(page, g, 'Paramètres', 'Paramètres', 'Paramètres') },
  { nom: 'formation', atteindre: async (page, g) => allerA(page, g, 'Formation', 'Formation', /^Formation officielle — /) },
  { nom: 'relances', atteindre: async (page, g) => allerA(page, g, 'Relances', 'Relances du jour', /^Relances du /) },
  { nom: 'rapport PTME', atteindre: async (page, g) => allerA(page, g, 'Rapport PTME', 'Rapport PTME', /^Cascade PTME — /) },
  { nom: 'formation', atteindre: async (page, g) => allerA(page, g, 'Formation', 'Formation', /^Formation officielle — /) },
  {
    nom: 'formation — évaluation',
    atteindre: async (page) => {
      await page.getByRole('article', { name: module1.nom }).getByRole('button', { name: "Passer l'évaluation (/20)" }).click();
      for (const [i, q] of questionsEvaluation(module1).entries()) {
        await page.getByRole('group', { name: `Question ${i + 1}/5 — ${q.enonce}` }).getByLabel(q.options[q.bonneIndex], { exact: true }).check();
      }
    },
  },
  {
    nom: 'formation — titre officiel',
    atteindre: async (page) => {
      await page.getByRole('button', { name: 'Corriger et noter (/20)' }).click();
      await page.getByRole('article', { name: module1.nom }).getByRole('button', { name: 'Certificat officiel' }).click();
      await page.getByRole('dialog', { name: 'Titre officiel KALOMA' }).waitFor();
    },
  },
  {
    nom: 'mode formation — espace',
    atteindre: async (page) => {
      await page.getByRole('dialog', { name: 'Titre officiel KALOMA' }).getByRole('button', { name: 'Fermer' }).click();
      await page.getByRole('article', { name: module1.nom }).getByRole('button', { name: "S'entraîner en mode formation" }).click();
      await page.locator('.kaloma-banner-formation').waitFor();
      await page.locator('.kaloma-espace-compteur').waitFor();
    },
  },
  {
    nom: 'verrouillage',
    atteindre: async (page) => {
      await page.getByRole('button', { name: 'Revenir au mode opérationnel' }).click();
      await page.getByRole('button', { name: 'Verrouiller la session' }).click();
      await page.getByLabel('Code PIN (6 chiffres) *').waitFor();
    },
  },
];

for (const g of GABARITS) {
  for (const theme of ['clair', 'sombre'] as const) {
    test(`axe : aucune violation grave, ${g.nom}, thème ${theme}`, async () => {
      const session = await ouvrirNavigateur({ largeur: g.largeur, hauteur: g.hauteur, tactile: g.tactile });
      const { page } = session;
      const fautes: Record<string, Violation[]> = {};
      try {
        await page.addInitScript((t) => localStorage.setItem('kaloma-theme', t), theme);
        await page.goto(serveur.url);
        for (const etat of ETATS) {
          await etat.atteindre(page, g);
          const v = await violationsGraves(page);
          if (v.length) fautes[etat.nom] = v;
        }
        await page.getByLabel('Code PIN (6 chiffres) *').fill(PIN);
      } finally {
        await session.fermer();
      }
      expect(fautes).toEqual({});
    });
  }
}
