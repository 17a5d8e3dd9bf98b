import { afterAll, afterEach, beforeAll, expect, test } from 'vitest';
import { ouvrirNavigateur, servirDist, type ServeurStatique, type Session } from '../outils/navigateur';
import { attendreDemarrage, creerProprietaire, deverrouiller, PIN } from './pages';

let serveur: ServeurStatique;
let session: Session;
beforeAll(async () => {
  serveur = await servirDist();
});
afterAll(async () => serveur?.fermer());
afterEach(async () => session?.fermer());

test('veille : verrou automatique après 15 minutes sans geste, pas avant', async () => {
  session = await ouvrirNavigateur({ largeur: 1440, hauteur: 900 });
  const { page } = session;
  await page.clock.install();
  await page.goto(serveur.url);
  await attendreDemarrage(page);
  await creerProprietaire(page);

  // 14 min 50 s sans geste : toujours ouvert ; un clic remet le compteur à zéro.
  await page.clock.runFor('14:50');
  await page.getByRole('heading', { name: /^Tableau de bord/ }).waitFor({ timeout: 2000 });
  await page.getByRole('button', { name: 'Guide interactif' }).click();
  await page.clock.runFor('14:50');
  await page.getByRole('heading', { name: /^Aide interactive/ }).waitFor({ timeout: 2000 });

  await page.clock.runFor('00:30');
  await page.getByText("Verrouillage automatique après 15 minutes d'inactivité.").waitFor();
  await deverrouiller(page, PIN);
  await page.getByRole('heading', { name: /^Tableau de bord/ }).waitFor();

  // Fenêtre cachée : l'horloge avance sans que les minuteurs ne tournent (onglet en arrière-plan).
  const visibilite = (etat: 'hidden' | 'visible') =>
    page.evaluate((e) => {
      Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => e });
      document.dispatchEvent(new Event('visibilitychange'));
    }, etat);
  const avancerSansMinuteurs = async (minutes: number) => page.clock.setSystemTime((await page.evaluate(() => Date.now())) + minutes * 60000);
  await page.locator('.kaloma-contenu h2').first().click();
  await visibilite('hidden');
  await avancerSansMinuteurs(10);
  await visibilite('visible');
  // 10 min cachée ne verrouille pas : le verrou qui vient ensuite, 15 min après le dernier geste, donne la raison
  // de l'inactivité (un verrou pris au retour de l'arrière-plan aurait affiché la sienne).
  await page.clock.runFor('05:30');
  await page.getByText("Verrouillage automatique après 15 minutes d'inactivité.").waitFor();
  expect(await page.getByText('Verrouillage automatique après 15 minutes en arrière-plan.').count()).toBe(0);
  await deverrouiller(page, PIN);
  await page.getByRole('heading', { name: /^Tableau de bord/ }).waitFor();
  await page.locator('.kaloma-contenu h2').first().click();
  await visibilite('hidden');
  await avancerSansMinuteurs(16);
  await visibilite('visible');
  await page.getByText('Verrouillage automatique après 15 minutes en arrière-plan.').waitFor();
});

test('veille pendant une modification : la saisie n’est pas perdue, elle est proposée à la réouverture de la fiche', async () => {
  session = await ouvrirNavigateur({ largeur: 1440, hauteur: 900 });
  const { page } = session;
  await page.clock.install();
  await page.goto(serveur.url);
  await attendreDemarrage(page);
  await creerProprietaire(page);
  await page.getByRole('button', { name: 'Charger des exemples (5 modules)' }).click();
  const barre = page.getByRole('navigation', { name: 'Navigation principale' });
  await barre.getByRole('button', { name: /^Dossiers mères/ }).click();
  await page.getByRole('button', { name: 'Modifier' }).first().click();
  await page.getByRole('heading', { name: 'Modifier — Dossier mère' }).waitFor();
  const centre = page.locator('#champ-centre_suivi');
  const stocke = await centre.inputValue();
  await centre.fill('CSI Poto-Poto — saisie longue');

  await page.clock.runFor('15:30');
  await page.getByText("Verrouillage automatique après 15 minutes d'inactivité.").waitFor();
  await deverrouiller(page, PIN);
  await page.getByRole('heading', { name: /^Tableau de bord/ }).waitFor();

  await barre.getByRole('button', { name: /^Dossiers mères/ }).click();
  await page.getByRole('button', { name: 'Modifier' }).first().click();
  const offre = page.getByRole('status').filter({ hasText: 'saisie non enregistrée' });
  await offre.waitFor();
  expect(await centre.inputValue()).toBe(stocke);
  await offre.getByRole('button', { name: 'Reprendre la saisie' }).click();
  expect(await centre.inputValue()).toBe('CSI Poto-Poto — saisie longue');
  await page.getByRole('button', { name: 'Mettre à jour' }).click();
  await page.getByText('Modifications enregistrées.').waitFor();

  // Une fois enregistrée, la copie n'est plus proposée.
  await page.getByRole('button', { name: 'Modifier' }).first().click();
  await page.getByRole('heading', { name: 'Modifier — Dossier mère' }).waitFor();
  expect(await centre.inputValue()).toBe('CSI Poto-Poto — saisie longue');
  expect(await offre.count()).toBe(0);
});
