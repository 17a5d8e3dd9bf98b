import { afterAll, afterEach, beforeAll, expect, test } from 'vitest';
import { ouvrirNavigateur, servirDist, type ServeurStatique, type Session } from '../outils/navigateur';
import { attendreDemarrage, creerProprietaire, PIN } from './pages';

let serveur: ServeurStatique;
let session: Session;
beforeAll(async () => {
  serveur = await servirDist();
});
afterAll(async () => serveur?.fermer());
afterEach(async () => session?.fermer());

test('verrouillage manuel, PIN erroné (champ vidé, message), puis bon PIN au clavier seul', async () => {
  session = await ouvrirNavigateur({ largeur: 800, hauteur: 1000, tactile: true });
  const { page } = session;
  await page.goto(serveur.url);
  await attendreDemarrage(page);
  await creerProprietaire(page);

  const cadenas = page.getByRole('button', { name: 'Verrouiller la session' });
  expect(await cadenas.getAttribute('title')).toBe('Verrouiller (Directrice)');
  await cadenas.click();
  await page.getByText('Session verrouillée manuellement.').waitFor();
  expect(await page.evaluate(() => sessionStorage.getItem('kaloma-session-uid'))).toBeNull();

  const compte = page.getByLabel('Compte *');
  const pin = page.getByLabel('Code PIN (6 chiffres) *');
  expect(await compte.inputValue()).toBe('Directrice');
  await pin.pressSequentially('13');
  await page.getByText('2 / 6 chiffres saisis').waitFor();
  await pin.pressSequentially('x5791');
  expect(await pin.inputValue()).toBe('135791');
  // Un PIN collé avec une espace : les chiffres d'abord, puis la coupe à six.
  await pin.fill('');
  await pin.focus();
  await page.keyboard.insertText('135 791');
  expect(await pin.inputValue()).toBe('135791');
  await page.getByText('PIN complet — prêt à déverrouiller').waitFor();
  await page.keyboard.press('Enter');
  // Contrôle asynchrone : le bouton passe en « Vérification... », désactivé.
  await page.getByRole('button', { name: 'Vérification...' }).waitFor();
  expect(await page.getByRole('button', { name: 'Vérification...' }).isDisabled()).toBe(true);
  await page.getByText('Code PIN incorrect. Veuillez réessayer.').waitFor();
  expect(await pin.inputValue()).toBe('');
  expect(await compte.inputValue()).toBe('Directrice');

  // Saisir à nouveau efface le message ; identifiant en minuscules accepté.
  await compte.fill('directrice');
  expect(await page.getByText('Code PIN incorrect. Veuillez réessayer.').count()).toBe(0);
  await pin.focus();
  await page.keyboard.type(PIN);
  await page.keyboard.press('Enter');
  await page.getByRole('heading', { name: /^Tableau de bord — / }).waitFor();
  expect(await page.evaluate(() => sessionStorage.getItem('kaloma-session-uid'))).toMatch(/^[0-9a-f-]{36}$/);

  // Une session ouverte survit au rechargement de la page.
  await page.reload();
  await attendreDemarrage(page);
  await page.getByRole('heading', { name: /^Tableau de bord — / }).waitFor();
});
