import { afterAll, beforeAll, expect, test } from 'vitest';
import type { Session } from '../outils/navigateur';
import { ouvrirModuleDepuisAccueil } from '../espace/outils';
import { bandeau, demarrerHote, ouvrirTelephone, redemarrerServeur, rejoindreEtPersonnaliser, saisirVisite, type Banc, type Tirage } from './outils';

// Aucun changement perdu : 50 visites saisies au téléphone pendant que le serveur du poste s'arrête
// et repart deux fois ; le bureau tire chacune exactement une fois, dans l'ordre de la saisie.

let banc: Banc;
let telephone: Session;
beforeAll(async () => {
  banc = await demarrerHote();
  telephone = await ouvrirTelephone();
});
afterAll(async () => {
  await telephone?.fermer();
  await banc?.hote.terminer();
});

test('50 changements, deux coupures du serveur : tous tirés une fois, dans l’ordre', async () => {
  const { page } = telephone;
  await rejoindreEtPersonnaliser(page, banc.base);
  await ouvrirModuleDepuisAccueil(page, /Observance/);

  const tires: Tirage['mutations'] = [];
  // Le bureau tire pendant la séance, comme son cycle de 2 s.
  const tirer = async () => tires.push(...(await banc.hote.resultat<Tirage>('tirer_mutations_wifi')).mutations);
  const messages: string[] = [];
  const saisir = async (de: number, a: number) => {
    for (let n = de; n <= a; n++) messages.push(await saisirVisite(page, `Visite ${String(n).padStart(2, '0')}`));
  };

  await saisir(1, 10);
  await tirer();
  await banc.hote.resultat('arreter_serveur_wifi');
  await saisir(11, 25);
  await redemarrerServeur(banc);
  // La file se vide pendant que la saisie continue.
  await saisir(26, 35);
  await tirer();
  await banc.hote.resultat('arreter_serveur_wifi');
  await saisir(36, 50);
  expect(await bandeau(page).textContent()).toMatch(/opération\(s\) en attente/);
  await redemarrerServeur(banc);
  await expect.poll(() => bandeau(page).textContent(), { timeout: 30_000 }).not.toMatch(/en attente|Hors ligne/);
  await tirer();
  await tirer();

  const attendus = Array.from({ length: 50 }, (_, i) => `Visite ${String(i + 1).padStart(2, '0')}`);
  expect(tires.map((m) => m.record?.dossier_concerne)).toEqual(attendus);
  expect(new Set(tires.map((m) => m.op_uuid)).size).toBe(50);
  expect(new Set(tires.map((m) => m.record?.id)).size).toBe(50);
  // Les saisies faites serveur arrêté ont été annoncées comme brouillons, les autres acceptées.
  expect(messages.filter((m) => m.startsWith('Hors ligne')).length).toBeGreaterThanOrEqual(30);
  expect(messages.filter((m) => m !== 'Enregistrement créé avec succès.' && !m.startsWith('Hors ligne'))).toEqual([]);
  expect(await page.evaluate(() => localStorage.getItem('kaloma-wifi-offline-queue'))).toBe('[]');
}, 600_000);
