import type { Page } from 'playwright-core';
import { afterAll, beforeAll, expect, test } from 'vitest';
import type { Session } from '../outils/navigateur';
import { bandeau, demarrerHote, hacher, instantane, ouvrirTelephone, redemarrerServeur, rejoindreEtPersonnaliser, saisirVisite, type Banc, type Tirage } from './outils';

// Deux comptes sur le même téléphone : les changements laissés hors ligne et les brouillons de formulaire de l'un
// ne sont ni montrés ni rejoués par l'autre, et restent sur le téléphone. Vrai hôte, vrai Chromium sur une origine non sécurisée.

const SEL_FATOU = '11223344556677889900aabbccddeeff';
let banc: Banc;
let telephone: Session;

function instantaneDeuxComptes() {
  const document = instantane();
  document.comptes.push({
    id: 'c-fatou',
    identifiant: 'fatou.k',
    nom_affiche: 'fatou.k',
    nom_complet: 'Fatou Kone',
    role: 'operateur',
    actif: true,
    premier_acces: false,
    sel_hex: SEL_FATOU,
    pin_hash_hex: hacher('135790', SEL_FATOU),
    mot_de_passe_hash_hex: hacher('fatou-2026', SEL_FATOU),
  });
  return document;
}

beforeAll(async () => {
  banc = await demarrerHote(instantaneDeuxComptes());
  telephone = await ouvrirTelephone();
});
afterAll(async () => {
  await telephone?.fermer();
  await banc?.hote.terminer();
});

const champDossier = (page: Page) => page.locator('[name="dossier_concerne"], #champ-dossier_concerne').first();

/** Clés du stockage local dont la valeur contient `texte`. */
const clesContenant = (page: Page, texte: string) =>
  page.evaluate((t) => Object.keys(localStorage).filter((k) => (localStorage.getItem(k) ?? '').includes(t)), texte);

async function ouvrirObservance(page: Page): Promise<void> {
  await page.getByRole('button', { name: 'Menu principal' }).first().click();
  await page.getByRole('button', { name: /accompagnement psychosocial/i }).first().click();
  await page.locator('.kaloma-espace-compteur').waitFor();
}

test('file hors ligne et brouillons par compte : le compte suivant est prévenu, ne voit ni ne rejoue rien, rien n’est effacé', async () => {
  const { page } = telephone;
  await rejoindreEtPersonnaliser(page, banc.base);
  await ouvrirObservance(page);
  await banc.hote.resultat('arreter_serveur_wifi');
  expect(await saisirVisite(page, 'Laissée par Awa')).toBe('Hors ligne : opération mise en brouillon local et sera synchronisée au retour du Wi-Fi.');
  await expect.poll(() => bandeau(page).textContent()).toContain('· 1 opération(s) en attente');
  // Brouillon d'une nouvelle visite laissé par Awa (formulaire quitté sans enregistrer).
  await page.getByRole('button', { name: 'Ajouter Visite accompagnement' }).click();
  await champDossier(page).fill('Brouillon d’Awa');
  await page.locator('form.kaloma-formulaire').getByRole('button', { name: 'Annuler', exact: true }).click();
  await page.getByRole('button', { name: 'Abandonner', exact: true }).click();
  const cleBrouillonAwa = await clesContenant(page, 'Brouillon d’Awa');
  expect(cleBrouillonAwa).toHaveLength(1);
  await bandeau(page).getByRole('button', { name: 'Déconnexion' }).click();
  await page.locator('.kaloma-porte-nom').waitFor();

  await redemarrerServeur(banc);
  await page.getByRole('tab', { name: 'Connexion directe' }).click();
  await page.locator('#wifi-id').fill('fatou.k');
  await page.locator('#wifi-mdp').fill('fatou-2026');
  await page.locator('#wifi-pin').fill('135790');
  await page.getByRole('button', { name: "Se connecter à l'équipe" }).click();
  await page.getByRole('heading', { name: /^Tableau de bord/ }).waitFor({ timeout: 60_000 });
  await expect
    .poll(() => bandeau(page).textContent(), { timeout: 20_000 })
    .toBe("Connecté au Wi-Fi équipe · Fatou Kone (Opérateur) · 1 opération(s) en attente d'un autre compte" + 'SynchroniserDéconnexion');

  // Le changement de Fatou part en ligne ; celui d'Awa n'est ni montré ni envoyé avant lui.
  await ouvrirObservance(page);
  expect(await page.locator('.kaloma-tableau-fiches tbody tr', { hasText: 'Laissée par Awa' }).count()).toBe(0);
  // Le formulaire de Fatou s'ouvre vide : le brouillon d'Awa ne lui est pas proposé.
  await page.getByRole('button', { name: 'Ajouter Visite accompagnement' }).click();
  expect(await champDossier(page).inputValue()).toBe('');
  await page.locator('form.kaloma-formulaire').getByRole('button', { name: 'Annuler', exact: true }).click();
  await champDossier(page).waitFor({ state: 'detached' });
  expect(await saisirVisite(page, 'Saisie par Fatou')).not.toContain('Hors ligne');
  const tirage = await banc.hote.resultat<Tirage>('tirer_mutations_wifi');
  expect(tirage.mutations.map((m) => [m.utilisateur, m.record?.dossier_concerne])).toEqual([['fatou.k', 'Saisie par Fatou']]);
  const file = JSON.parse((await page.evaluate(() => localStorage.getItem('kaloma-wifi-offline-queue'))) ?? '[]') as { compte: string; record: { dossier_concerne: string } }[];
  expect(file.map((r) => [r.compte, r.record.dossier_concerne])).toEqual([['c-awa', 'Laissée par Awa']]);  // Le brouillon d'Awa est toujours là, sous sa clé, après le passage de Fatou.
  expect(await clesContenant(page, 'Brouillon d’Awa')).toEqual(cleBrouillonAwa);
});
