// Parcours d'une utilisatrice dans la vraie fenêtre (WebKitGTK), pilotée par WebKitWebDriver :
// mise en route, fiche créée avec ses messages, recherche, PDF retrouvé dans Documents/KALOMA PTME,
// verrouillage et déverrouillage, thème gardé après redémarrage du programme ; puis partage sur le réseau
// local avec un appareil qui se connecte, sauvegarde chiffrée et paquet de synchronisation enregistrés.
import assert from 'node:assert/strict';
import { execFileSync, spawnSync } from 'node:child_process';
import { createDecipheriv, pbkdf2Sync, randomBytes } from 'node:crypto';
import { chmodSync, mkdirSync, mkdtempSync, readdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { parcours } from './parcours.mjs';
import { demarrerPilote, exigerAffichage, ouvrirSession } from './webdriver.mjs';

const BINAIRE = process.env.KALOMA_BINAIRE;
exigerAffichage('parcours de la fenêtre');

const attendre = (ms) => new Promise((r) => setTimeout(r, ms));
const racine = mkdtempSync(join(tmpdir(), 'kaloma-parcours-'));
const maison = join(racine, 'maison');
const locales = join(racine, 'locales');
const bin = join(racine, 'bin');
for (const d of [maison, locales, bin]) mkdirSync(d, { recursive: true });
// Faux xdg-open : le PDF n'est pas ouvert pour de vrai.
writeFileSync(join(bin, 'xdg-open'), '#!/bin/sh\nexit 0\n');
chmodSync(join(bin, 'xdg-open'), 0o755);
const env = { ...process.env, HOME: maison, LOCALAPPDATA: locales, PATH: `${bin}:${process.env.PATH}` };
delete env.USERPROFILE;
delete env.XDG_DATA_HOME;
const documents = join(maison, 'Documents', 'KALOMA PTME');
const PIN = '246810';
const hache = (secret, sel) => pbkdf2Sync(secret, Buffer.from(sel, 'hex'), 600000, 32, 'sha256').toString('hex');

async function api(base, chemin, corps) {
  const r = await fetch(`${base}${chemin}`, { method: 'POST', headers: { 'Content-Type': 'application/json' }, body: JSON.stringify(corps) });
  return { statut: r.status, corps: await r.json() };
}

/** Le fichier de Documents/KALOMA PTME dont le nom suit le motif (attendu jusqu'à 30 s). */
async function fichierDocuments(motif) {
  for (let i = 0; i < 300; i++) {
    const nom = readdirSync(documents).find((f) => motif.test(f));
    if (nom) return join(documents, nom);
    await attendre(100);
  }
  throw new Error(`aucun fichier ${motif} dans ${documents}`);
}

async function verrouLibre() {
  for (let i = 0; i < 300; i++) {
    if (spawnSync('flock', ['-n', join(locales, 'com.kaloma.ptme', 'instance.lock'), 'true']).status === 0) return;
    await attendre(100);
  }
  throw new Error('la fenêtre ne s\'est pas fermée (verrou toujours tenu)');
}

const pilote = await demarrerPilote(env);
let echecs = 0;
let arret = false;
async function etape(nom, corps) {
  if (arret) return console.log(`—    ${nom} (non lancé : étape précédente en échec)`);
  try {
    await corps();
    console.log(`ok   ${nom}`);
  } catch (e) {
    echecs++;
    arret = true;
    console.log(`ÉCHEC ${nom}\n${e.stack ?? e}`);
  }
}

try {
  let session = await ouvrirSession(pilote, BINAIRE, 'kaloma-ptme');
  let u = parcours(session);
  const theme = () => session.script('return document.documentElement.getAttribute("data-theme")');

  await etape('mise en route du propriétaire jusqu\'au tableau de bord', async () => {
    await u.remplir('Identifiant du Propriétaire *', 'Directrice');
    await u.remplir('Code PIN personnel (6 chiffres) *', PIN);
    await u.cliquer('Créer le compte et démarrer');
    await u.attendreTexte(/Tableau de bord — /);
  });

  await etape('une fiche créée : message d\'obligation, puis message de succès et une ligne', async () => {
    await u.cliquerCss('.kaloma-acces-module');
    await u.cliquer('Ajouter Dossier mère');
    await u.attendreTexte('Enregistrer — Dossier mère');
    await u.remplirChamp('identifiant_anonymise', 'Patiente A.B. (25 ans)');
    await u.cliquer('Enregistrer');
    await u.attendreTexte('Le champ « Centre de santé / Maternité » est obligatoire.');
    await u.remplirChamp('centre_suivi', 'CSI Maternité Talangaï');
    await u.remplirChamp('quantite', '4');
    await u.remplirChamp('prix_unitaire', '2500');
    await u.remplirChamp('montant_verse', '0');
    await u.cliquer('Enregistrer');
    // Terme et stade clinique ne sont jamais proposés : la sage-femme les choisit.
    await u.attendreTexte('Le champ « Stade clinique OMS » est obligatoire.');
    await u.remplirChamp('terme_prevu', '18/12/2026');
    await u.choisirOption('stade_clinique', 'Stade 2 — Modéré');
    await u.cliquer('Enregistrer');
    await u.attendreTexte('Enregistrement créé avec succès.');
    await u.attendreContenu('.kaloma-espace-compteur', '1 élément');
  });

  await etape('recherche : le texte tapé filtre la liste, sans accents', async () => {
    const champ = await u.trouver('css', 'input[type=search]');
    await session.saisir(champ, 'talangai');
    await u.attendreContenu('.kaloma-espace-compteur', '1 élément');
    await session.saisir(champ, 'zzz');
    await u.attendreTexte(/Aucun|0 élément/);
    await session.vider(champ);
  });

  await etape('PDF de la fiche enregistré dans Documents/KALOMA PTME, avec la fiche dedans', async () => {
    await u.cliquer('Ouvrir');
    await u.cliquer('Exporter PDF');
    const message = await u.attendreTexte(/Fichier enregistré dans : [^\n]*module1-portrait-\d+\.pdf/, 60_000);
    assert.ok(message.includes(documents), message);
    const pdf = readdirSync(documents).find((f) => /^module1-portrait-\d+\.pdf$/.test(f));
    assert.ok(pdf, `aucun PDF dans ${documents}`);
    const texte = execFileSync('pdftotext', ['-raw', join(documents, pdf), '-'], { encoding: 'utf8' });
    assert.match(texte, /DOSSIER MÈRE/);
    assert.match(texte, /CSI Maternité Talangaï/);
  });

  await etape('verrouiller puis déverrouiller avec le PIN', async () => {
    await u.cliquer('Verrouiller la session');
    await u.attendreTexte('Session verrouillée manuellement.');
    await u.remplir('Code PIN (6 chiffres) *', PIN);
    await u.cliquer("Déverrouiller l'application");
    await u.attendreTexte(/Dossier mère|Tableau de bord — /);
  });

  await etape('le thème sombre choisi est gardé après redémarrage du programme', async () => {
    assert.equal(await theme(), 'clair');
    await u.cliquer('Changer de thème');
    assert.equal(await theme(), 'sombre');
    await session.fermer();
    await verrouLibre();
    session = await ouvrirSession(pilote, BINAIRE, 'kaloma-ptme');
    u = parcours(session);
    await u.remplir('Code PIN (6 chiffres) *', PIN);
    await u.cliquer("Déverrouiller l'application");
    await u.attendreTexte(/Tableau de bord — /);
    assert.equal(await theme(), 'sombre');
  });

  await etape('partage Wi-Fi activé : un téléphone rejoint avec son code et apparaît parmi les appareils', async () => {
    await u.cliquer('Équipe');
    await u.attendreTexte('Partage Wi-Fi local multi-appareils');
    await u.remplir('Nom complet *', 'Awa Kouka');
    await u.remplir('Identifiant *', 'awa.k');
    await u.remplir('Mot de passe *', 'soleil-2026');
    await u.remplir('PIN (6 chiffres) *', '135791');
    await u.cliquer('Créer collaborateur & invitation 15 min');
    const code = (await u.attendreTexte(/Invitation (\d{6}) valable 15 minutes/)).match(/\d{6}/)[0];
    await u.cliquer('Activer le partage Wi-Fi local');
    const actif = await u.attendreTexte(/Actif · http:\/\/[^\s]+:(\d+)/, 60_000);
    const base = `http://127.0.0.1:${actif.match(/:(\d+)$/)[1]}`;
    const rejoint = await api(base, '/api/wifi/rejoindre', { code });
    assert.equal(rejoint.statut, 200, JSON.stringify(rejoint.corps));
    const sel = String(rejoint.corps.sel_hex);
    const nouveauSel = randomBytes(16).toString('hex');
    const connexion = await api(base, '/api/wifi/login', {
      identifiant: 'awa.k',
      pin_hash_hex: hache('135791', sel),
      mot_de_passe_hash_hex: hache('soleil-2026', sel),
      code_invite: code,
      nouveau_sel_hex: nouveauSel,
      nouveau_pin_hash_hex: hache('246802', nouveauSel),
      nouveau_mdp_hash_hex: hache('lune-2026', nouveauSel),
      device_label: 'Téléphone de garde',
    });
    assert.equal(connexion.statut, 200, JSON.stringify(connexion.corps));
    await u.attendreTexte('Appareils secondaires connectés (1)', 30_000);
    await u.attendreTexte('Téléphone de garde');
  });

  await etape('paquet de synchronisation enregistré dans Documents, avec la fiche créée', async () => {
    await u.cliquer('Exporter paquet sync (.json)');
    const chemin = await fichierDocuments(/^sync-ptm-\d+\.json$/);
    const paquet = JSON.parse(readFileSync(chemin, 'utf8'));
    assert.equal(paquet.tables.dossiers_meres_ptme.length, 1);
    assert.equal(paquet.tables.dossiers_meres_ptme[0].centre_suivi, 'CSI Maternité Talangaï');
  });

  await etape('sauvegarde chiffrée enregistrée dans Documents et déchiffrable avec la phrase secrète', async () => {
    await u.cliquer('Arrêter le partage Wi-Fi');
    await u.attendreTexte('Serveur Wi-Fi arrêté');
    await u.cliquer('Paramètres');
    await u.cliquer('Exporter sauvegarde AES-256-GCM');
    await u.remplir('Phrase secrète *', 'phrase du poste 1');
    await u.cliquer('Chiffrer et enregistrer');
    await u.attendreTexte('Sauvegarde chiffrée AES-256-GCM créée.', 120_000);
    const e = JSON.parse(readFileSync(await fichierDocuments(/^ptm-sauvegarde-\d+\.kaloma\.json$/), 'utf8'));
    const cle = pbkdf2Sync('phrase du poste 1', Buffer.from(e.sel), e.iterations, 32, 'sha256');
    const donnees = Buffer.from(e.donnees);
    const dechiffreur = createDecipheriv('aes-256-gcm', cle, Buffer.from(e.iv));
    dechiffreur.setAuthTag(donnees.subarray(donnees.length - 16));
    const contenu = JSON.parse(Buffer.concat([dechiffreur.update(donnees.subarray(0, donnees.length - 16)), dechiffreur.final()]).toString('utf8'));
    assert.equal(contenu.dossiers_meres_ptme.length, 1);
  });

  await session.fermer();
  await verrouLibre();
} finally {
  await pilote.arreter();
  rmSync(racine, { recursive: true, force: true });
}
if (echecs > 0) process.exit(1);
console.log('parcours de la fenêtre : toutes les étapes sont passées');
