import { afterAll, afterEach, beforeAll, expect, test } from 'vitest';
import { ouvrirNavigateur, servirDist, type ServeurStatique, type Session } from '../outils/navigateur';
import { attendreDemarrage, creerProprietaire } from './pages';

let serveur: ServeurStatique;
let session: Session;
beforeAll(async () => {
  serveur = await servirDist();
});
afterAll(async () => serveur?.fermer());
afterEach(async () => session?.fermer());

test('changer de module avec un formulaire modifié : la fenêtre du shell, « Continuer la saisie » puis « Quitter sans enregistrer »', async () => {
  session = await ouvrirNavigateur({ largeur: 1440, hauteur: 900 });
  const { page } = session;
  await page.goto(serveur.url);
  await attendreDemarrage(page);
  await creerProprietaire(page);
  const barre = page.getByRole('navigation', { name: 'Navigation principale' });
  await barre.getByRole('button', { name: /^Dossiers mères/ }).click();
  await page.getByRole('button', { name: 'Ajouter Dossier mère' }).click();
  const centre = page.locator('[name="centre_suivi"], #champ-centre_suivi').first();
  await centre.fill('CSI Poto-Poto');

  await barre.getByRole('button', { name: /^Dispensations antirétrovirales/ }).click();
  const modale = page.getByRole('dialog', { name: 'Quitter le formulaire en cours' });
  await modale.getByText('Un formulaire en cours comporte des modifications non enregistrées. Voulez-vous rester sur ce formulaire ou quitter sans enregistrer ?').waitFor();
  await modale.getByRole('button', { name: 'Continuer la saisie' }).click();
  expect(await modale.count()).toBe(0);
  expect(await centre.inputValue()).toBe('CSI Poto-Poto');

  // Le retour ferme aussi la fenêtre, comme « Continuer la saisie ».
  await barre.getByRole('button', { name: 'Aide' }).click();
  await modale.waitFor();
  await page.evaluate(() => window.dispatchEvent(new Event('kaloma-back')));
  await modale.waitFor({ state: 'detached' });
  expect(await centre.inputValue()).toBe('CSI Poto-Poto');

  await barre.getByRole('button', { name: /^Dispensations antirétrovirales/ }).click();
  await modale.getByRole('button', { name: 'Quitter sans enregistrer' }).click();
  await page.getByRole('button', { name: /^Ajouter Dispensation/ }).waitFor();
  expect(await barre.locator('.actif').textContent()).toMatch(/^Dispensations antirétrovirales/);
});

test('rouvrir le même module pendant une modification : retour réel à la liste, et toute frappe suivante réarme la garde', async () => {
  session = await ouvrirNavigateur({ largeur: 390, hauteur: 844, tactile: true });
  const { page } = session;
  await page.goto(serveur.url);
  await attendreDemarrage(page);
  await creerProprietaire(page);
  await page.getByRole('button', { name: 'Charger des exemples (5 modules)' }).click();
  const barreBas = page.getByRole('navigation', { name: 'Navigation mobile' });
  await barreBas.getByRole('button', { name: /^Mères PTME/ }).click();
  const centre = page.locator('#champ-centre_suivi');
  const modale = page.getByRole('dialog', { name: 'Quitter le formulaire en cours' });

  // Deux fois : la seconde vérifie que la garde revient après « Quitter sans enregistrer ».
  for (const essai of ['CSI Poto-Poto', 'CSI Moungali']) {
    await page.getByRole('button', { name: 'Modifier' }).first().click();
    await page.getByRole('heading', { name: 'Modifier — Dossier mère' }).waitFor();
    await centre.fill(essai);
    await page.locator('.kaloma-espace-contexte').waitFor();
    expect(await barreBas.isVisible()).toBe(false);

    // Le même module choisi depuis le menu des modules du téléphone.
    await page.getByRole('button', { name: 'Menu principal' }).click();
    await page.getByRole('navigation', { name: 'Menu principal' }).getByRole('button', { name: /^Dossiers mères/ }).click();
    await modale.getByRole('button', { name: 'Quitter sans enregistrer' }).click();
    await page.getByRole('button', { name: 'Ajouter Dossier mère' }).waitFor();
    expect(await centre.count(), essai).toBe(0);
    await expect.poll(() => barreBas.isVisible()).toBe(true);
  }

  // Après une sortie, une frappe dans un nouveau formulaire réarme aussi la garde du shell.
  await page.getByRole('button', { name: 'Modifier' }).first().click();
  await centre.fill('CSI Bacongo');
  await page.getByRole('button', { name: 'Menu principal' }).click();
  await page.getByRole('navigation', { name: 'Menu principal' }).getByRole('button', { name: /^Aide/ }).click();
  await modale.getByRole('button', { name: 'Continuer la saisie' }).click();
  expect(await centre.inputValue()).toBe('CSI Bacongo');
});
