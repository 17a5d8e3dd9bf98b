import { afterAll, afterEach, beforeAll, expect, test } from 'vitest';
import type { Session } from '../outils/navigateur';
import { ouvrirModuleDepuisAccueil } from '../espace/outils';
import {
  bandeau,
  CODE_INVITATION,
  demarrerHote,
  FICHE_MERE,
  instantane,
  ouvrirTelephone,
  redemarrerServeur,
  rejoindreEtPersonnaliser,
  saisirVisite,
  SEL_INITIAL,
  type Banc,
  type Tirage,
} from './outils';

// Tout le chemin d'un collaborateur avec les vraies pièces : le binaire de l'hôte (console sans fenêtre),
// son serveur du réseau local, et Chromium sur une origine non sécurisée comme un téléphone.
// Les tests se suivent : chacun part de l'état laissé par le précédent.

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

const tirer = () => banc.hote.resultat<Tirage>('tirer_mutations_wifi');
afterEach(async (ctx) => {
  if (ctx.task.result?.state === 'fail') await telephone.page.screenshot({ path: `/tmp/kaloma-collab-${ctx.task.name.slice(0, 20)}.png` }).catch(() => undefined);
});

test('rejoindre avec le code, premier accès, saisir une visite : le bureau la tire', async () => {
  const { page } = telephone;
  await page.goto(`${banc.base}/rejoindre-equipe?invite=${CODE_INVITATION}`);
  // Page aussi peu sûre que sur un vrai téléphone : pas de cryptographie native.
  expect(await page.evaluate(() => ({ sur: window.isSecureContext, subtle: typeof crypto.subtle, uuid: typeof crypto.randomUUID }))).toEqual({
    sur: false,
    subtle: 'undefined',
    uuid: 'undefined',
  });
  await expect.poll(() => page.locator('#wifi-invite-code').inputValue()).toBe(CODE_INVITATION);
  await expect.poll(() => page.locator('.kaloma-porte-nom').textContent()).toBe("Rejoindre l'équipe");
  expect(await page.getByText('KALOMA PTME · Maternité Espoir').count()).toBe(1);

  await rejoindreEtPersonnaliser(page, banc.base);
  await expect.poll(() => bandeau(page).textContent()).toContain('Connecté au Wi-Fi équipe · Awa Diallo (Opérateur)');

  await ouvrirModuleDepuisAccueil(page, /Observance/);
  expect(await saisirVisite(page, 'Couple A.K. / bébé')).toBe('Enregistrement créé avec succès.');
  await expect.poll(() => page.locator('.kaloma-tableau-fiches tbody tr', { hasText: 'Couple A.K. / bébé' }).count()).toBe(1);

  const tirage = await tirer();
  expect(tirage.mutations).toHaveLength(1);
  const [m] = tirage.mutations;
  expect(m).toMatchObject({ type: 'upsert', table: 'observance_visites_communaute', utilisateur: 'awa.sf' });
  expect(m.record).toMatchObject({ dossier_concerne: 'Couple A.K. / bébé', version_enregistrement: 1, est_formation: false, est_exemple: false });
  expect(m.op_uuid).toMatch(/^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/);
  // Premier accès : nouvelles empreintes calculées dans les fils du téléphone, sel neuf, invitation consommée.
  const compte = tirage.comptes_maj?.find((c) => c.id === 'c-awa');
  expect(compte).toMatchObject({ premier_acces: false });
  expect(compte?.sel_hex).toMatch(/^[0-9a-f]{32}$/);
  expect(compte?.sel_hex).not.toBe(SEL_INITIAL);
  const { hacher } = await import('./outils');
  expect(compte?.pin_hash_hex).toBe(hacher('246810', String(compte?.sel_hex)));
  expect(compte?.mot_de_passe_hash_hex).toBe(hacher('perso-2468', String(compte?.sel_hex)));
  expect(tirage.invitations_maj?.[0]).toMatchObject({ code: CODE_INVITATION, statut: 'consommee' });
  expect(tirage.sessions.map((s) => s.device_label)).toEqual(['Téléphone / Tablette Android']);

  // Recharger la page reprend la session par le jeton gardé pour l'onglet, sans nouvelle connexion.
  await page.reload();
  await expect.poll(() => bandeau(page).textContent(), { timeout: 20_000 }).toContain('Connecté au Wi-Fi équipe · Awa Diallo');
  expect((await tirer()).sessions).toHaveLength(1);
});

test('modification périmée : 409, dialogue de conflit, « Garder ma version locale » envoie la version forcée', async () => {
  const { page } = telephone;
  await page.getByRole('button', { name: 'Menu principal' }).first().click();
  await page.getByRole('button', { name: /Dossiers mères inscrites/ }).first().click();
  await page.locator('.kaloma-tableau-fiches tbody tr', { hasText: 'Patiente F.K.' }).getByRole('button', { name: 'Modifier' }).click();
  // Pendant que le formulaire est ouvert, le bureau modifie la même fiche (version 3).
  // Poussée complète (toutes les tables) : une table absente ne serait plus partagée par le maître.
  const { tables } = instantane({ dossiers_meres_ptme: [{ ...FICHE_MERE, version_enregistrement: 3, centre_suivi: 'CSI Bureau' }] });
  await banc.hote.resultat('maj_snapshot_wifi', { snapshotJson: JSON.stringify({ tables }) });
  await page.locator('[name="centre_suivi"], #champ-centre_suivi').first().fill('CSI Téléphone');
  await page.getByRole('button', { name: 'Mettre à jour' }).click();

  const dialogue = page.getByRole('dialog');
  await expect.poll(() => dialogue.textContent()).toContain('Conflit Wi-Fi (HTTP 409)');
  expect(await dialogue.textContent()).toContain('CSI Bureau');
  expect(await dialogue.textContent()).toContain('CSI Téléphone');
  await page.getByRole('button', { name: 'Garder ma version locale' }).click();
  await expect.poll(() => page.getByRole('dialog').count()).toBe(0);

  const tirage = await tirer();
  expect(tirage.mutations).toHaveLength(1);
  expect(tirage.mutations[0].record).toMatchObject({ id: 'm1', centre_suivi: 'CSI Téléphone', version_enregistrement: 4 });
  // La relecture de l'instantané ramène la version gardée dans la liste du téléphone.
  await page.getByPlaceholder('Rechercher…').fill('CSI Téléphone');
  await expect.poll(() => page.locator('.kaloma-tableau-fiches tbody tr', { hasText: 'PTME-' }).count(), { timeout: 15_000 }).toBe(1);
  await page.getByPlaceholder('Rechercher…').fill('CSI Bureau');
  await expect.poll(() => page.locator('.kaloma-tableau-fiches tbody tr', { hasText: 'PTME-' }).count(), { timeout: 15_000 }).toBe(0);
  await page.getByPlaceholder('Rechercher…').fill('');
});

test('serveur arrêté : deux changements en file, compteur du bandeau, puis la file se vide au retour', async () => {
  const { page } = telephone;
  await ouvrirModuleDepuisAccueilParMenu(page);
  await banc.hote.resultat('arreter_serveur_wifi');
  expect(await saisirVisite(page, 'Couloir 1')).toBe('Hors ligne : opération mise en brouillon local et sera synchronisée au retour du Wi-Fi.');
  expect(await saisirVisite(page, 'Couloir 2')).toBe('Hors ligne : opération mise en brouillon local et sera synchronisée au retour du Wi-Fi.');
  await expect.poll(() => bandeau(page).textContent()).toContain('Hors ligne (brouillons locaux actifs)');
  expect(await bandeau(page).textContent()).toContain('· 2 opération(s) en attente');
  // La liste montre déjà les brouillons.
  expect(await page.locator('.kaloma-tableau-fiches tbody tr', { hasText: 'Couloir' }).count()).toBe(2);

  await redemarrerServeur(banc);
  await expect.poll(() => bandeau(page).textContent(), { timeout: 20_000 }).toBe('Connecté au Wi-Fi équipe · Awa Diallo (Opérateur)SynchroniserDéconnexion');
  const tirage = await tirer();
  expect(tirage.mutations.map((m) => m.record?.dossier_concerne)).toEqual(['Couloir 1', 'Couloir 2']);
});

test('révocation par le propriétaire : la session se ferme avec les mots du serveur', async () => {
  const { page } = telephone;
  const { sessions } = await banc.hote.resultat<{ sessions: { token: string }[] }>('etat_serveur_wifi');
  expect(sessions).toHaveLength(1);
  await banc.hote.resultat('revoquer_session_wifi', { token: sessions[0].token });
  await page.getByRole('alert').filter({ hasText: 'Session révoquée par le Propriétaire.' }).waitFor({ timeout: 20_000 });
  expect(await page.locator('.kaloma-porte-nom').textContent()).toBe("Rejoindre l'équipe");
  expect(await page.evaluate(() => sessionStorage.getItem('kaloma-wifi-secondary-token'))).toBeNull();
});

test('adresse nue (balise du serveur seule), connexion directe, puis déconnexion après 5 minutes sans geste', async () => {
  const { page } = telephone;
  await page.clock.install();
  await page.goto(`${banc.base}/`);
  await page.getByRole('tab', { name: 'Connexion directe' }).click();
  await page.locator('#wifi-id').fill(' Awa.SF ');
  await page.locator('#wifi-mdp').fill('perso-2468');
  await page.locator('#wifi-pin').fill('246810');
  await page.getByRole('button', { name: "Se connecter à l'équipe" }).click();
  await page.getByRole('heading', { name: /^Tableau de bord/ }).waitFor({ timeout: 60_000 });
  await page.clock.runFor('04:40');
  expect(await page.getByRole('heading', { name: /^Tableau de bord/ }).count()).toBe(1);
  await page.clock.runFor('00:40');
  await page.getByRole('alert').filter({ hasText: "Session Wi-Fi expirée après 5 minutes d'inactivité." }).waitFor({ timeout: 20_000 });
  expect(await page.evaluate(() => sessionStorage.getItem('kaloma-wifi-secondary-token'))).toBeNull();
});

async function ouvrirModuleDepuisAccueilParMenu(page: import('playwright-core').Page): Promise<void> {
  await page.getByRole('button', { name: 'Menu principal' }).first().click();
  await page.getByRole('button', { name: /accompagnement psychosocial/i }).first().click();
  await page.locator('.kaloma-espace-compteur').waitFor();
}
