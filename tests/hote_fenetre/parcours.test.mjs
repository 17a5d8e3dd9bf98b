// Parcours d'une utilisatrice dans la vraie fenêtre (WebKitGTK), pilotée par WebKitWebDriver :
// mise en route, fiche créée avec ses messages, recherche, PDF retrouvé dans Documents/KALOMA PTME,
// verrouillage et déverrouillage, thème gardé après redémarrage du programme.
import assert from 'node:assert/strict';
import { execFileSync, spawnSync } from 'node:child_process';
import { chmodSync, mkdirSync, mkdtempSync, readdirSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { parcours } from './parcours.mjs';
import { demarrerPilote, ouvrirSession } from './webdriver.mjs';

const BINAIRE = process.env.KALOMA_BINAIRE;
if (!process.env.DISPLAY) {
  console.log('Pas d\'affichage (DISPLAY vide) : parcours de la fenêtre ignorés ; lancez-les par ./test.sh hote.');
  process.exit(77);
}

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
    await u.attendreTexte('Enregistrement créé avec succès.');
    assert.equal(await u.texte('.kaloma-espace-compteur'), '1 élément');
  });

  await etape('recherche : le texte tapé filtre la liste, sans accents', async () => {
    const champ = await u.trouver('css', 'input[type=search]');
    await session.saisir(champ, 'talangai');
    await attendre(300);
    assert.equal(await u.texte('.kaloma-espace-compteur'), '1 élément');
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

  await session.fermer();
  await verrouLibre();
} finally {
  await pilote.arreter();
  rmSync(racine, { recursive: true, force: true });
}
if (echecs > 0) process.exit(1);
console.log('parcours de la fenêtre : toutes les étapes sont passées');
