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
