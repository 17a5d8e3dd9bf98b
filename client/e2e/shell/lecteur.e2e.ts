import { afterAll, afterEach, beforeAll, expect, test } from 'vitest';
import { ouvrirNavigateur, servirDist, type ServeurStatique, type Session } from '../outils/navigateur';
import { attendreDemarrage, creerProprietaire, deverrouiller } from './pages';

let serveur: ServeurStatique;
let session: Session;
beforeAll(async () => {
  serveur = await servirDist();
});
afterAll(async () => serveur?.fermer());
afterEach(async () => session?.fermer());

test('un compte lecteur n’atteint ni le journal, ni l’équipe, ni les paramètres', async () => {
  session = await ouvrirNavigateur({ largeur: 1440, hauteur: 900 });
  const { page } = session;
  await page.goto(serveur.url);
  await attendreDemarrage(page);
  await creerProprietaire(page);

  // Compte lecteur écrit directement dans la base (l'écran Équipe les crée d'ordinaire).
  await page.evaluate(async () => {
    const sel = '00112233445566778899aabbccddeeff';
    const cle = await crypto.subtle.importKey('raw', new TextEncoder().encode('222222'), 'PBKDF2', false, ['deriveBits']);
    const octets = new Uint8Array(sel.match(/../g)!.map((h) => parseInt(h, 16)));
    const bits = await crypto.subtle.deriveBits({ name: 'PBKDF2', hash: 'SHA-256', salt: octets, iterations: 600000 }, cle, 256);
    const hash = [...new Uint8Array(bits)].map((o) => o.toString(16).padStart(2, '0')).join('');
    await new Promise<void>((ok, ko) => {
      const ouverture = indexedDB.open('kaloma_com_kaloma_ptme');
      ouverture.onerror = () => ko(ouverture.error);
      ouverture.onsuccess = () => {
        const tx = ouverture.result.transaction('comptes', 'readwrite');
        tx.objectStore('comptes').put({
          id: 'c-lecteur', identifiant: 'lecture', nom_affiche: 'lecture', nom_complet: 'Agent Lecture', role: 'lecteur',
          sel_hex: sel, pin_hash_hex: hash, mot_de_passe_hash_hex: hash, actif: true, premier_acces: false, telephone_whatsapp: '', cree_le: new Date().toISOString(),
        });
        tx.oncomplete = () => {
          ouverture.result.close();
          ok();
        };
        tx.onerror = () => ko(tx.error);
      };
    });
  });
  // Recharger relit les comptes ; puis verrou et choix du compte lecteur (deux comptes actifs : une liste).
  await page.reload();
  await attendreDemarrage(page);
  await page.getByRole('button', { name: 'Verrouiller la session' }).click();
  await page.getByLabel('Compte *').selectOption('lecture');
  await deverrouiller(page, '222222');
  await page.getByRole('heading', { name: /^Tableau de bord/ }).waitFor();

  const barre = page.getByRole('navigation', { name: 'Navigation principale' });
  expect(await barre.getByRole('button').allTextContents()).not.toContain('Audit');
  expect(await barre.getByRole('button').allTextContents()).not.toContain('Équipe');
  expect(await page.getByRole('button', { name: 'Paramètres' }).count()).toBe(0);

  await page.setViewportSize({ width: 390, height: 844 });
  await page.getByRole('button', { name: 'Menu principal' }).click();
  const menu = page.getByRole('navigation', { name: 'Menu principal' });
  const entrees = await menu.getByRole('button').allTextContents();
  expect(entrees).toContain('Aide interactive');
  for (const interdite of ['Journal SHA-256', 'Équipe & Wi-Fi', 'Paramètres']) expect(entrees).not.toContain(interdite);
  await menu.getByRole('button', { name: 'Tableau de bord' }).click();
  await page.getByRole('navigation', { name: 'Navigation mobile' }).getByRole('button', { name: 'Plus' }).click();
  const plus = await page.getByRole('navigation', { name: 'Menu Plus' }).getByRole('button').allTextContents();
  expect(plus).toContain('À propos');
  expect(plus).not.toContain('Audit SHA-256');
});
