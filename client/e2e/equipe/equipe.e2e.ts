import { pbkdf2Sync, randomBytes, randomUUID } from 'node:crypto';
import { mkdir } from 'node:fs/promises';
import { request } from 'node:http';
import jsQR from 'jsqr';
import { afterAll, beforeAll, expect, test } from 'vitest';
import { ouvrirNavigateur, servirDist, type ServeurStatique, type Session } from '../outils/navigateur';
import { lancerConsoleHote, type ConsoleHote } from '../outils/consoleHote';
import { attendreDemarrage, creerProprietaire } from '../shell/pages';

// Le propriétaire crée un collaborateur, partage sur le réseau local par le vrai hôte, un client HTTP
// sur la boucle locale rejoint avec le code, se connecte avec les empreintes calculées par la page, puis est révoqué.

const hache = (secret: string, sel: string) => pbkdf2Sync(secret, Buffer.from(sel, 'hex'), 600000, 32, 'sha256').toString('hex');

let serveur: ServeurStatique;
let session: Session;
let hote: ConsoleHote;
// Laissés par le premier test au second : adresse du serveur et sel personnel du collaborateur.
let base = '';
let nouveauSel = '';

beforeAll(async () => {
  serveur = await servirDist();
  hote = await lancerConsoleHote();
  session = await ouvrirNavigateur();
  await session.contexte.grantPermissions(['clipboard-read', 'clipboard-write']);
  await hote.brancher(session.page);
});

afterAll(async () => {
  await session?.fermer();
  await hote?.fermer();
  await serveur?.fermer();
});

/** Une connexion envoyée depuis une autre adresse de la boucle locale (un autre appareil du Wi-Fi). */
function loginDepuis(base: string, adresse: string, corps: unknown): Promise<number> {
  const texte = JSON.stringify(corps);
  const url = new URL(`${base}/api/wifi/login`);
  return new Promise((ok, echec) => {
    const r = request(
      { host: url.hostname, port: url.port, path: url.pathname, method: 'POST', localAddress: adresse, headers: { 'Content-Type': 'application/json', 'Content-Length': Buffer.byteLength(texte) } },
      (reponse) => {
        reponse.resume();
        reponse.on('end', () => ok(reponse.statusCode ?? 0));
      },
    );
    r.on('error', echec);
    r.end(texte);
  });
}

async function api(base: string, chemin: string, corps?: unknown, jeton?: string) {
  const r = await fetch(`${base}${chemin}`, {
    method: corps === undefined ? 'GET' : 'POST',
    headers: { 'Content-Type': 'application/json', ...(jeton ? { Authorization: `Bearer ${jeton}` } : {}) },
    body: corps === undefined ? undefined : JSON.stringify(corps),
  });
  return { statut: r.status, corps: (await r.json()) as Record<string, unknown> };
}

test('équipe : collaborateur, invitation (lien, QR, message), partage, connexion HTTP, appareil et compte révoqués', async () => {
  const { page } = session;
  const message = page.getByRole('status');
  await page.goto(serveur.url);
  await attendreDemarrage(page);
  await creerProprietaire(page, { identifiant: 'Directrice' });
  await page.locator('.kaloma-barre-laterale').getByRole('button', { name: 'Équipe' }).click();
  await page.getByRole('heading', { name: 'Partage Wi-Fi local multi-appareils' }).waitFor();
  await page.getByText('Serveur Wi-Fi arrêté').waitFor();
  expect(await page.getByLabel('N° WhatsApp').inputValue()).toBe('+242 ');

  // Refus : mot de passe trop court, puis identifiant existant.
  await page.getByLabel('Nom complet *').fill('Awa Kouka');
  await page.getByLabel('Identifiant *').fill('  Awa.K ');
  await page.getByLabel('Mot de passe *').fill('court');
  await page.getByLabel('PIN (6 chiffres) *').fill('13a579b1');
  expect(await page.getByLabel('PIN (6 chiffres) *').inputValue()).toBe('135791');
  await page.getByRole('button', { name: 'Créer collaborateur & invitation 15 min' }).click();
  await message.getByText(/Saisissez le nom complet/).waitFor();
  await page.getByLabel('Mot de passe *').fill('soleil-2026');
  await page.getByLabel('N° WhatsApp').fill('+242 06 123 45 67');
  await page.getByRole('button', { name: 'Créer collaborateur & invitation 15 min' }).click();
  await message.getByText(/^Collaborateur créé \(premier accès protégé\)\. Invitation \d{6} valable 15 minutes prête\.$/).waitFor();
  const code = /Invitation (\d{6})/.exec((await message.textContent()) ?? '')?.[1] ?? '';
  expect(await page.getByLabel('Nom complet *').inputValue()).toBe('');
  expect(await page.getByLabel('N° WhatsApp').inputValue()).toBe('+242 06 123 45 67');
  await page.getByLabel('Nom complet *').fill('Autre');
  await page.getByLabel('Identifiant *').fill('AWA.K');
  await page.getByLabel('Mot de passe *').fill('123456');
  await page.getByLabel('PIN (6 chiffres) *').fill('111111');
  await page.getByRole('button', { name: 'Créer collaborateur & invitation 15 min' }).click();
  await message.getByText('Cet identifiant existe déjà sur cet appareil.').waitFor();

  const ligne = page.locator('.kaloma-equipe-comptes').getByRole('row', { name: /awa\.k/ });
  await ligne.getByText('À personnaliser').waitFor();
  await ligne.getByText('Actif').waitFor();
  const bloc = page.getByLabel('Invitation en cours');
  // Avant le partage, le lien porte l'origine de la page.
  await bloc.locator('code').getByText(`${serveur.url.replace(/\/$/, '')}/rejoindre-equipe?invite=${code}`, { exact: true }).waitFor();

  // Démarrage du partage par le vrai hôte : le lien suit l'adresse du serveur.
  await page.getByRole('button', { name: 'Activer le partage Wi-Fi local' }).click();
  await message.getByText(/^Partage Wi-Fi local actif sur http:\/\/.+\. Vos collaborateurs peuvent scanner/).waitFor();
  const etat = JSON.parse(String(await hote.appeler('etat_serveur_wifi', {}))) as { url_base: string; port: number };
  expect(etat.url_base).toMatch(/^http:\/\//);
  await page.getByText(`Actif · ${etat.url_base}`).waitFor();
  const lien = `${etat.url_base}/rejoindre-equipe?invite=${code}`;
  await bloc.locator('code').getByText(lien, { exact: true }).waitFor();
  await page.getByText('Aucun collaborateur connecté pour le moment.', { exact: false }).waitFor();

  // Le message WhatsApp et le QR Code montrés portent ce lien ; le QR est lu par un décodeur indépendant.
  const texte = (await bloc.locator('pre').textContent()) ?? '';
  expect(texte.split('\n')).toHaveLength(18);
  expect(texte).toContain(`\n${lien}\nCode d'invitation : *${code}*\n`);
  expect(texte).toContain('Connectez votre appareil à Wi-Fi Équipe.');
  expect(texte.endsWith('demandez-en une nouvelle à Directrice.')).toBe(true);
  const image = await page.getByRole('img', { name: /QR Code du lien/ }).evaluate(async (img: HTMLImageElement) => {
    const source = new Image();
    source.src = img.src;
    await source.decode();
    const toile = document.createElement('canvas');
    toile.width = toile.height = 600;
    const ctx = toile.getContext('2d')!;
    ctx.drawImage(source, 0, 0, 600, 600);
    return { rendu: [img.width, img.height], pixels: Array.from(ctx.getImageData(0, 0, 600, 600).data) };
  });
  expect(image.rendu).toEqual([176, 176]);
  expect(jsQR(Uint8ClampedArray.from(image.pixels), 600, 600)?.data).toBe(lien);
  await bloc.getByRole('button', { name: 'Copier le lien' }).click();
  await message.getByText("Lien d'invitation exact copié dans le presse-papiers.").waitFor();
  expect(await page.evaluate(() => navigator.clipboard.readText())).toBe(lien);

  if (process.env.KALOMA_CAPTURES) {
    await mkdir(process.env.KALOMA_CAPTURES, { recursive: true });
    await page.screenshot({ path: `${process.env.KALOMA_CAPTURES}/equipe-1440.png`, fullPage: true });
  }

  // Client HTTP sur la boucle locale : rejoindre, empreintes du premier accès, connexion.
  base = `http://127.0.0.1:${etat.port}`;
  const rejoint = await api(base, '/api/wifi/rejoindre', { code });
  expect(rejoint).toMatchObject({ statut: 200, corps: { ok: true, identifiant: 'awa.k', premier_acces: true, role: 'operateur' } });
  const sel = String(rejoint.corps.sel_hex);
  const refus = await api(base, '/api/wifi/login', { identifiant: 'awa.k', pin_hash_hex: hache('000000', sel), mot_de_passe_hash_hex: hache('soleil-2026', sel) });
  // Un seul message : la réponse ne dit pas lequel des secrets est faux.
  expect(refus).toMatchObject({ statut: 401, corps: { erreur: 'Identifiant, code PIN ou mot de passe incorrect.' } });
  nouveauSel = randomBytes(16).toString('hex');
  const connexion = await api(base, '/api/wifi/login', {
    identifiant: ' Awa.K ',
    pin_hash_hex: hache('135791', sel),
    mot_de_passe_hash_hex: hache('soleil-2026', sel),
    code_invite: code,
    nouveau_sel_hex: nouveauSel,
    nouveau_pin_hash_hex: hache('246802', nouveauSel),
    nouveau_mdp_hash_hex: hache('lune-2026', nouveauSel),
    device_label: 'Téléphone de garde',
  });
  expect(connexion.statut).toBe(200);
  const jeton = String(connexion.corps.token);
  expect(JSON.stringify(connexion.corps)).not.toMatch(/hash|sel_hex/);

  // Le poste voit l'appareil, le compte personnalisé et le changement du collaborateur.
  await page.getByText('Appareils secondaires connectés (1)').waitFor({ timeout: 10_000 });
  await page.getByRole('row', { name: /Awa Kouka \(awa\.k\).*Opérateur.*Téléphone de garde/ }).waitFor();
  await ligne.getByText('Personnalisé').waitFor({ timeout: 10_000 });
  const table = 'dossiers_meres_ptme';
  const envoi = await api(base, '/api/wifi/mutate', { op_uuid: randomUUID(), type: 'upsert', table, record: { id: 'fiche-wifi-1', code_patiente: 'DOS-WIFI' } }, jeton);
  expect(envoi.statut).toBe(200);
  let lu: unknown = null;
  for (let essai = 0; essai < 50 && !lu; essai++) {
    await page.waitForTimeout(200);
    lu = await page.evaluate(
      (t) =>
        new Promise((ok) => {
          const ouverture = indexedDB.open('kaloma_com_kaloma_ptme');
          ouverture.onsuccess = () => {
            const requete = ouverture.result.transaction(t).objectStore(t).get('fiche-wifi-1');
            requete.onsuccess = () => ok(requete.result ?? null);
          };
        }),
      table,
    );
  }
  expect(lu).toMatchObject({ code_patiente: 'DOS-WIFI', version_enregistrement: 1, est_formation: false });
  await page.getByRole('status').getByRole('button', { name: 'Fermer' }).click();

  // Avec le PIN faux plus haut, cinquante essais faux depuis dix autres appareils : le compte attend pour tous,
  // le propriétaire le voit et lève l'attente.
  for (let a = 1; a <= 10; a++) {
    for (let i = 0; i < (a === 10 ? 4 : 5); i++) {
      expect(await loginDepuis(base, `127.0.1.${a}`, { identifiant: 'awa.k', pin_hash_hex: hache('000000', nouveauSel), mot_de_passe_hash_hex: 'x' })).toBe(401);
    }
  }
  const bonsSecrets = { identifiant: 'awa.k', pin_hash_hex: hache('246802', nouveauSel), mot_de_passe_hash_hex: hache('lune-2026', nouveauSel) };
  expect(await loginDepuis(base, '127.0.2.1', bonsSecrets)).toBe(429);
  const essais = page.getByRole('region', { name: 'Essais refusés' });
  await essais.getByText('Essais refusés pour awa.k').waitFor({ timeout: 15_000 });
  if (process.env.KALOMA_CAPTURES) await essais.screenshot({ path: `${process.env.KALOMA_CAPTURES}/equipe-essais-refuses.png` });
  await essais.getByRole('button', { name: "Lever l'attente de awa.k" }).click();
  await message.getByText('Attente levée : awa.k peut de nouveau se connecter depuis ses appareils.').waitFor();
  await essais.waitFor({ state: 'detached' });
  await page.getByRole('status').getByRole('button', { name: 'Fermer' }).click();

  // Une seconde session sur un autre appareil, révoquée seule.
  const autre = await api(base, '/api/wifi/login', {
    identifiant: 'awa.k',
    pin_hash_hex: hache('246802', nouveauSel),
    mot_de_passe_hash_hex: hache('lune-2026', nouveauSel),
    device_label: 'Tablette',
  });
  expect(autre.statut).toBe(200);
  await page.getByText('Appareils secondaires connectés (2)').waitFor({ timeout: 10_000 });
  await page.getByRole('row', { name: /Tablette/ }).getByRole('button', { name: 'Révoquer cet appareil' }).click();
  await message.getByText('Appareil « awa.k (Tablette) » déconnecté et révoqué immédiatement.').waitFor();
  expect(await api(base, '/api/wifi/snapshot', undefined, String(autre.corps.token))).toMatchObject({
    statut: 401,
    corps: { erreur: 'Session révoquée par le Propriétaire.' },
  });
  expect((await api(base, '/api/wifi/snapshot', undefined, jeton)).statut).toBe(200);

  if (process.env.KALOMA_CAPTURES) {
    await page.setViewportSize({ width: 390, height: 844 });
    await page.screenshot({ path: `${process.env.KALOMA_CAPTURES}/equipe-390.png`, fullPage: true });
    await page.setViewportSize({ width: 1440, height: 900 });
  }

  // Compte révoqué : la requête suivante est refusée.
  await ligne.getByRole('button', { name: 'Révoquer', exact: true }).click();
  await message.getByText('Accès de awa.k révoqué immédiatement.').waitFor();
  await ligne.getByText('Révoqué').waitFor();
  // Selon que l'hôte a déjà clos les sessions du compte à la poussée ou le découvre à la requête.
  const apres = await api(base, '/api/wifi/snapshot', undefined, jeton);
  expect(apres.statut).toBe(401);
  expect(['Session révoquée par le Propriétaire.', 'Ce compte a été révoqué par le Propriétaire.']).toContain(apres.corps.erreur);
  // Un compte révoqué répond comme un nom inconnu : un sel factice, pas le sien.
  const selRevoque = await api(base, '/api/wifi/salt?identifiant=awa.k');
  expect(selRevoque).toMatchObject({ statut: 200, corps: { ok: true, a_mot_de_passe: true, premier_acces: false } });
  expect(selRevoque.corps.sel_hex).not.toBe(nouveauSel);

  // Journal : actions écrites, aucun secret.
  const journal = await page.evaluate(
    () =>
      new Promise<{ action: string; cible: string; details: string; utilisateur: string }[]>((ok) => {
        const ouverture = indexedDB.open('kaloma_com_kaloma_ptme');
        ouverture.onsuccess = () => {
          const requete = ouverture.result.transaction('journal').objectStore('journal').index('horodatage').getAll();
          requete.onsuccess = () => ok(requete.result);
        };
      }),
  );
  const actions = journal.map((e) => e.action);
  for (const a of ['AJOUT_COLLABORATEUR', 'DEMARRAGE_WIFI_LOCAL', 'CREATION', 'REVOCATION_APPAREIL_WIFI', 'REVOCATION_COLLAB']) expect(actions).toContain(a);
  expect(journal.find((e) => e.action === 'CREATION' && e.cible.startsWith(table))?.utilisateur).toBe('awa.k');
  expect(journal.find((e) => e.action === 'REVOCATION_APPAREIL_WIFI')?.details).toBe(String(autre.corps.token).slice(0, 10));
  expect(JSON.stringify(journal)).not.toMatch(/soleil|lune|135791|246802/);
});

test('équipe : déconnecter tous les appareils ; révocation non annoncée quand l’hôte refuse la poussée', async () => {
  const { page } = session;
  const message = page.getByRole('status');
  const ligne = page.locator('.kaloma-equipe-comptes').getByRole('row', { name: /awa\.k/ });
  const table = 'dossiers_meres_ptme';
  // Coupure générale : le compte réactivé se reconnecte, le propriétaire déconnecte tous les appareils.
  await ligne.getByRole('button', { name: 'Réactiver', exact: true }).click();
  await message.getByText('Compte awa.k réactivé.').waitFor();
  const revenu = await api(base, '/api/wifi/login', {
    identifiant: 'awa.k',
    pin_hash_hex: hache('246802', nouveauSel),
    mot_de_passe_hash_hex: hache('lune-2026', nouveauSel),
    device_label: 'Téléphone perdu',
  });
  expect(revenu.statut).toBe(200);
  await page.getByText('Appareils secondaires connectés (1)').waitFor({ timeout: 10_000 });
  await page.getByText('Arrêter puis relancer le partage ou le programme garde les appareils connectés.', { exact: false }).waitFor();
  await page.getByRole('button', { name: 'Déconnecter tous les appareils' }).click();
  await page.getByRole('button', { name: 'Confirmer la déconnexion' }).click();
  await message.getByText('1 appareil(s) déconnecté(s). Chaque collaborateur devra se reconnecter avec son identifiant et son PIN.').waitFor();
  await page.getByText('Appareils secondaires connectés (0)').waitFor();
  expect(await api(base, '/api/wifi/snapshot', undefined, String(revenu.corps.token))).toMatchObject({
    statut: 401,
    corps: { erreur: 'Session révoquée par le Propriétaire.' },
  });

  // Poussée refusée par l'hôte (une fiche qu'il ne peut pas lire, écrite hors de l'application) :
  // la révocation n'est pas annoncée comme faite, le message dit quoi faire.
  await page.evaluate(
    (t) =>
      new Promise<void>((ok, ko) => {
        let profonde: unknown = 'fond';
        for (let i = 0; i < 300; i++) profonde = { n: profonde };
        const ouverture = indexedDB.open('kaloma_com_kaloma_ptme');
        ouverture.onsuccess = () => {
          const tx = ouverture.result.transaction(t, 'readwrite');
          tx.objectStore(t).put({ id: 'trop-profonde', version_enregistrement: 1, est_exemple: false, est_formation: false, n: profonde });
          tx.oncomplete = () => ok();
          tx.onerror = () => ko(tx.error);
        };
      }),
    table,
  );
  // Rechargée : le poste relit tout (la session de l'onglet reste ouverte).
  await page.reload();
  await page.locator('.kaloma-barre-laterale').getByRole('button', { name: 'Équipe' }).click();
  await ligne.getByRole('button', { name: 'Révoquer', exact: true }).click();
  await message.getByText(/^La révocation de awa\.k est enregistrée sur ce poste mais n'a pas atteint le serveur Wi-Fi local/).waitFor();
  expect(await message.textContent()).toContain('Snapshot JSON invalide');
  expect(await page.getByText('Accès de awa.k révoqué immédiatement.').count()).toBe(0);

  await page.getByRole('button', { name: 'Arrêter le partage Wi-Fi' }).click();
  await message.getByText('Partage Wi-Fi local arrêté. Aucun appareil secondaire ne peut plus se connecter.').waitFor();
  await page.getByText('Serveur Wi-Fi arrêté').waitFor();
});
