import { pbkdf2Sync } from 'node:crypto';
import { hostname } from 'node:os';
import { type Page } from 'playwright-core';
import { ouvrirNavigateur, type Session } from '../outils/navigateur';
import { HoteSansFenetre, portLibre } from '../outils/hote';
import { module1 } from '../../coeur/catalogue/module1';
import { tablesModules } from '../../coeur/catalogue/modules';

// Le téléphone d'une mère-mentor : Chromium ouvre la page par un nom d'hôte qui n'est pas la boucle locale
// (donc pas un contexte sécurisé, comme http://<adresse du poste>:<port>) mais que la résolution renvoie vers 127.0.0.1.
// Ce nom est celui que le poste annonce sur le réseau (<nom d'hôte>.local) : le serveur refuse tout autre nom.

export const HOTE_EQUIPE = `${hostname().toLowerCase()}.local`;
export const AGENT_ANDROID = 'Mozilla/5.0 (Linux; Android 13; SM-A145F) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/120.0 Mobile Safari/537.36';

export function hacher(secret: string, selHex: string): string {
  return pbkdf2Sync(secret, Buffer.from(selHex, 'hex'), 600000, 32, 'sha256').toString('hex');
}

export const CODE_INVITATION = '482913';
export const SEL_INITIAL = '0f1e2d3c4b5a69788796a5b4c3d2e1f0';
export const PIN_INITIAL = '111111';
export const MDP_INITIAL = 'remis-0001';

// Fiche complète (tous les champs obligatoires) tirée des exemples du module, marquée comme réelle.
export const FICHE_MERE = {
  ...module1.exemples[0],
  id: 'm1',
  op_uuid: 'op-m1',
  version_enregistrement: 2,
  cree_le: '2026-11-02T08:00:00.000Z',
  modifie_le: '2026-11-03T08:00:00.000Z',
  est_exemple: false,
  est_formation: false,
  identifiant_anonymise: 'Patiente F.K. (27 ans)',
  centre_suivi: 'CSI Espoir',
};

/**
 * Instantané tel que le bureau le pousse : comptes, invitation de 15 minutes, une fiche ; toutes les tables
 * de module y figurent (le poste maître n'accepte de modification que pour une table qu'il a partagée).
 */
export function instantane(fiches: Record<string, unknown[]> = { dossiers_meres_ptme: [FICHE_MERE] }, compteActif = true) {
  const maintenant = Date.now();
  const tables = { ...Object.fromEntries(tablesModules.map((t) => [t, [] as unknown[]])), ...fiches };
  return {
    app_nom: 'KALOMA PTME',
    app_version: '1.0.0',
    identifiant_paquet: 'com.kaloma.ptme',
    structure: { nomOrganisme: 'Maternité Espoir', devise: 'FCFA' },
    comptes: [
      { id: 'p', identifiant: 'directrice', nom_complet: 'Directrice', role: 'proprietaire', actif: true, sel_hex: 'aa', pin_hash_hex: 'bb' },
      {
        id: 'c-awa',
        identifiant: 'awa.sf',
        nom_affiche: 'awa.sf',
        nom_complet: 'Awa Diallo',
        role: 'operateur',
        actif: compteActif,
        premier_acces: true,
        sel_hex: SEL_INITIAL,
        pin_hash_hex: hacher(PIN_INITIAL, SEL_INITIAL),
        mot_de_passe_hash_hex: hacher(MDP_INITIAL, SEL_INITIAL),
      },
    ],
    invitations: [
      { code: CODE_INVITATION, collaborateur_id: 'c-awa', identifiant: 'awa.sf', expire_le_ms: maintenant + 15 * 60000, statut: 'active' },
    ],
    tables,
    tombstones: [],
  };
}

export interface Banc {
  hote: HoteSansFenetre;
  port: number;
  base: string;
}

export async function demarrerHote(document: unknown = instantane()): Promise<Banc> {
  const hote = await HoteSansFenetre.lancer();
  const statut = await hote.resultat<{ actif: boolean; port: number }>('demarrer_serveur_wifi', { port: await portLibre(), snapshotJson: JSON.stringify(document) });
  if (!statut.actif) throw new Error('serveur non démarré');
  return { hote, port: statut.port, base: `http://${HOTE_EQUIPE}:${statut.port}` };
}

/**
 * Redémarrage sur le même port (l'adresse du téléphone ne change pas). Par défaut l'instantané ne porte que les
 * tables partagées : les comptes déjà personnalisés que tient le serveur restent les siens.
 */
export async function redemarrerServeur(banc: Banc, document: unknown = { tables: instantane().tables }): Promise<void> {
  const statut = await banc.hote.resultat<{ actif: boolean; port: number }>('demarrer_serveur_wifi', { port: banc.port, snapshotJson: JSON.stringify(document) });
  if (!statut.actif || statut.port !== banc.port) throw new Error(`redémarré sur ${statut.port} au lieu de ${banc.port}`);
}

/** Un téléphone Android (390 × 844, tactile) dont le nom de l'équipe mène à la boucle locale. */
export function ouvrirTelephone(): Promise<Session> {
  return ouvrirNavigateur({
    largeur: 390,
    hauteur: 844,
    tactile: true,
    agent: AGENT_ANDROID,
    argumentsEnPlus: [`--host-resolver-rules=MAP ${HOTE_EQUIPE} 127.0.0.1`],
  });
}

export const bandeau = (page: Page) => page.getByRole('status', { name: "Connexion à l'équipe" });

/** Invitation puis premier accès ; PIN personnel 246810, mot de passe « perso-2468 ». */
export async function rejoindreEtPersonnaliser(page: Page, base: string): Promise<void> {
  await page.goto(`${base}/rejoindre-equipe?invite=${CODE_INVITATION}`);
  await page.getByRole('button', { name: "Valider le code d'invitation" }).click();
  await page.getByText('Invitation validée pour Awa Diallo.', { exact: false }).waitFor();
  await page.locator('#wifi-mdp').fill(MDP_INITIAL);
  await page.locator('#wifi-pin').fill(PIN_INITIAL);
  await page.locator('#wifi-new-mdp').fill('perso-2468');
  await page.locator('#wifi-new-mdp-c').fill('perso-2468');
  await page.locator('#wifi-new-pin').fill('246810');
  await page.locator('#wifi-new-pin-c').fill('246810');
  // Rien ne dépasse la largeur d'un téléphone, même avec le bloc de premier accès.
  const largeur = await page.evaluate(() => document.documentElement.scrollWidth);
  if (largeur > 390) throw new Error(`page plus large que l'écran : ${largeur}px`);
  await page.getByRole('button', { name: "Enregistrer mes accès et ouvrir l'application" }).click();
  await page.getByRole('heading', { name: /^Tableau de bord/ }).waitFor({ timeout: 60_000 });
}

/** Nouvelle visite d'accompagnement (module « Observance ») par le formulaire. */
export async function saisirVisite(page: Page, couple: string): Promise<string> {
  await page.getByRole('button', { name: 'Ajouter Visite accompagnement' }).click();
  await page.locator('[name="dossier_concerne"], #champ-dossier_concerne').first().fill(couple);
  await page.locator('[name="intervenante_nom"], #champ-intervenante_nom').first().fill('Awa Diallo');
  await page.locator('[name="quantite"], #champ-quantite').first().fill('1');
  await page.locator('[name="prix_unitaire"], #champ-prix_unitaire').first().fill('0');
  await page.locator('[name="montant_verse"], #champ-montant_verse').first().fill('0');
  // Le prochain suivi n'est jamais proposé : un mois plus tard, comme le déciderait la mère-mentor.
  const suivant = new Date(Date.now() + 30 * 86_400_000);
  const jjmmaaaa = `${String(suivant.getDate()).padStart(2, '0')}/${String(suivant.getMonth() + 1).padStart(2, '0')}/${suivant.getFullYear()}`;
  await page.locator('#champ-prochaine_visite').fill(jjmmaaaa);
  await page.getByRole('button', { name: 'Enregistrer', exact: true }).click();
  const message = page.locator('.kaloma-espace-message span').first();
  await message.waitFor();
  const texte = (await message.textContent()) ?? '';
  await page.getByRole('button', { name: 'Fermer le message' }).click();
  return texte;
}

export interface Tirage {
  mutations: { op_uuid: string; type: string; table: string; record?: Record<string, unknown>; id?: string; utilisateur: string }[];
  comptes_maj: Record<string, unknown>[] | null;
  invitations_maj: Record<string, unknown>[] | null;
  sessions: { token: string; device_label: string; identifiant: string }[];
  revision: number;
}
