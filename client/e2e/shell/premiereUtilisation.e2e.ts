import { afterAll, afterEach, beforeAll, expect, test } from 'vitest';
import { ouvrirNavigateur, servirDist, type ServeurStatique, type Session } from '../outils/navigateur';
import { attendreDemarrage, PIN } from './pages';

let serveur: ServeurStatique;
let session: Session;
beforeAll(async () => {
  serveur = await servirDist();
});
afterAll(async () => serveur?.fermer());
afterEach(async () => session?.fermer());

test('premier démarrage : messages de validation, brouillon repris sans le PIN, puis accueil et journal INITIALISATION', async () => {
  session = await ouvrirNavigateur({ largeur: 1440, hauteur: 900 });
  const { page } = session;
  const erreurs: string[] = [];
  page.on('pageerror', (e) => erreurs.push(e.message));
  // Un marqueur de session rescapé ne doit pas ouvrir de session sur une base vide.
  await page.addInitScript(() => sessionStorage.setItem('kaloma-session-uid', 'ancien-compte'));
  await page.goto(serveur.url);
  await attendreDemarrage(page);
  await page.getByText("Initialisation de l'appareil maître").waitFor();

  const creer = page.getByRole('button', { name: 'Créer le compte et démarrer' });
  await page.getByLabel('Identifiant du Propriétaire *').fill('   ');
  await creer.click();
  await page.getByRole('alert').getByText("L'identifiant Propriétaire est obligatoire.").waitFor();

  await page.getByLabel('Identifiant du Propriétaire *').fill('Directrice');
  const pin = page.getByLabel('Code PIN personnel (6 chiffres) *');
  await pin.fill('12a34');
  expect(await pin.inputValue()).toBe('1234');
  await creer.click();
  await page.getByRole('alert').getByText('Le code PIN doit comporter exactement 6 chiffres.').waitFor();

  // Un PIN collé avec des espaces garde ses six chiffres.
  await pin.fill('');
  await pin.focus();
  await page.keyboard.insertText(` ${PIN.slice(0, 3)} ${PIN.slice(3)} `);
  expect(await pin.inputValue()).toBe(PIN);
  await page.getByLabel('Pays et devise (CFA / RDC hors ligne) *').selectOption('GA');
  await page.getByRole('button', { name: 'Configurer ma structure' }).click();
  await page.getByLabel('Nom de votre structure').fill('CSI de Nkembo');
  await page.getByLabel('Ville de signature').fill('Libreville');

  await page.reload();
  await attendreDemarrage(page);
  expect(await page.getByLabel('Nom de votre structure').inputValue()).toBe('CSI de Nkembo');
  expect(await page.getByLabel('Ville de signature').inputValue()).toBe('Libreville');
  await page.getByRole('button', { name: 'Précédent' }).click();
  expect(await page.getByLabel('Identifiant du Propriétaire *').inputValue()).toBe('Directrice');
  expect(await page.getByLabel('Pays et devise (CFA / RDC hors ligne) *').inputValue()).toBe('GA');
  expect(await page.getByLabel('Code PIN personnel (6 chiffres) *').inputValue()).toBe('');
  expect(await page.evaluate(() => localStorage.getItem('kaloma-assistant-draft-v1'))).not.toContain(PIN);

  await creer.click();
  await page.getByRole('alert').getByText('Le code PIN doit comporter exactement 6 chiffres.').waitFor();
  await page.getByLabel('Code PIN personnel (6 chiffres) *').fill(PIN);
  await creer.click();
  await page.getByRole('heading', { name: 'Tableau de bord — CSI de Nkembo' }).waitFor();
  expect(await page.evaluate(() => localStorage.getItem('kaloma-assistant-draft-v1'))).toBeNull();

  await page.getByRole('navigation', { name: 'Navigation principale' }).getByRole('button', { name: 'Audit' }).click();
  await page.getByRole('heading', { name: "Journal d'audit chaîné (SHA-256)" }).waitFor();
  const ligne = page.locator('tbody tr');
  expect(await ligne.count()).toBe(1);
  expect(await ligne.locator('td').allTextContents()).toEqual([
    expect.stringMatching(/^\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2}$/),
    'Directrice',
    'INITIALISATION',
    'appareil_maitre',
    expect.stringMatching(/^[0-9a-f]{12}$/),
  ]);
  await page.getByRole('button', { name: "Vérifier l'intégrité SHA-256" }).click();
  await page.getByText('Chaîne SHA-256 intacte (1 entrées).').waitFor();
  expect(erreurs).toEqual([]);
});
