import { mkdtemp, readFile, rm, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterAll, beforeAll, expect, test } from 'vitest';
import { ouvrirNavigateur, servirDist, type ServeurStatique, type Session } from '../outils/navigateur';
import { compteur, initialiserProprietaire, lignes, message, ouvrirModuleDepuisAccueil } from './outils';

// Import CSV d'un registre tenu dans un tableur sous Windows : aperçu complet avant toute écriture.

let serveur: ServeurStatique;
let session: Session;
let dossier: string;
const erreursPage: string[] = [];

beforeAll(async () => {
  serveur = await servirDist();
  session = await ouvrirNavigateur({ largeur: 1440, hauteur: 900 });
  session.page.on('pageerror', (e) => erreursPage.push(e.message));
  dossier = await mkdtemp(join(tmpdir(), 'kaloma-import-'));
  await initialiserProprietaire(session.page, serveur.url);
  await ouvrirModuleDepuisAccueil(session.page, /ARV/);
});
afterAll(async () => {
  await session?.fermer();
  await serveur?.fermer();
  await rm(dossier, { recursive: true, force: true });
});

const ENTETE = 'N° dispensation;Date remise ARV;Prochain renouvellement;N° cohorte patiente;Schéma thérapeutique;Résultat charge virale;Jours de traitement;Tarif patiente (0);Payé (0);Observance ARV;Observations';

/** Dix lignes dont trois fautives (lignes 4, 7 et 10 du tableur), enregistrées en Windows-1252. */
function registre(): Buffer {
  const lignesCsv = [ENTETE];
  for (let i = 1; i <= 10; i++) {
    const date = i === 3 ? '31/02/2026' : `${String(i).padStart(2, '0')}/11/2026`;
    const charge = i === 6 ? 'Indétectable' : i === 5 ? 'Pas de prélèvement à cette visite' : 'Supprimée (< 1000 copies/mL)';
    const jours = i === 9 ? '2,5' : '30';
    lignesCsv.push(`ARV-${i};${date};${String(i).padStart(2, '0')}/12/2026;Patiente Zoé n° ${i};TLD (TDF + 3TC + DTG);${charge};${jours};0;0;Observance moyenne;Tolérance bonne – œdème léger`);
  }
  // Caractères hors Latin-1 (–, œ) : propres au Windows-1252 d'un tableur.
  const texte = lignesCsv.join('\r\n').replace(/–/g, '\u0096').replace(/œ/g, '\u009c');
  return Buffer.from(texte, 'latin1');
}

test('10 lignes dont 3 fautives : 3 problèmes montrés, rien d’écrit, puis 7 fiches importées ; la liste des problèmes s’enregistre', async () => {
  const page = session.page;
  const chemin = join(dossier, 'registre-arv.csv');
  await writeFile(chemin, registre());
  await page.getByLabel('Fichier CSV à importer').setInputFiles(chemin);
  const apercu = page.getByRole('dialog', { name: "Aperçu de l'import CSV" });
  await apercu.waitFor();
  expect(await apercu.getByRole('list', { name: 'Problèmes trouvés dans le fichier' }).getByRole('listitem').allTextContents()).toEqual([
    'Ligne 4 : « Date remise ARV » : date illisible « 31/02/2026 » (JJ/MM/AAAA attendu).',
    "Ligne 7 : « Résultat charge virale » : « Indétectable » n'est pas un choix de la liste.",
    'Ligne 10 : Le champ « Jours de traitement » attend un nombre entier (sans virgule) : « 2,5 ».',
  ]);
  expect(await apercu.textContent()).toContain('« registre-arv.csv » : 10 ligne(s) lue(s), 7 sans problème, 3 avec au moins un problème.');
  expect(await compteur(page).textContent()).toBe('0 élément');

  // La case compte aussi les lignes incomplètes ; décochée, on revient à 7.
  const incompletes = apercu.getByLabel('Importer aussi les lignes incomplètes');
  await incompletes.check();
  await apercu.getByRole('button', { name: 'Importer 10 ligne(s)' }).waitFor();
  await incompletes.uncheck();

  const [telechargement] = await Promise.all([
    page.waitForEvent('download'),
    apercu.getByRole('button', { name: 'Enregistrer la liste des problèmes' }).click(),
  ]);
  expect(telechargement.suggestedFilename()).toMatch(/^module2-problemes-import-\d{2}-\d{2}-\d{4}\.csv$/);
  const liste = join(dossier, telechargement.suggestedFilename());
  await telechargement.saveAs(liste);
  expect((await readFile(liste, 'utf8')).split('\r\n')).toEqual([
    '\uFEFFLigne;Champ;Valeur lue;Problème',
    '4;Date remise ARV;31/02/2026;« Date remise ARV » : date illisible « 31/02/2026 » (JJ/MM/AAAA attendu).',
    "7;Résultat charge virale;Indétectable;« Résultat charge virale » : « Indétectable » n'est pas un choix de la liste.",
    '10;Jours de traitement;2,5;Le champ « Jours de traitement » attend un nombre entier (sans virgule) : « 2,5 ».',
  ]);
  await apercu.getByText(/^Liste des 3 problème\(s\) enregistrée\./).waitFor();
  expect(await compteur(page).textContent()).toBe('0 élément');

  await apercu.getByRole('button', { name: 'Importer 7 ligne(s)' }).click();
  await expect.poll(() => message(page).textContent()).toBe('7 ligne(s) importée(s) depuis le fichier CSV.');
  await apercu.waitFor({ state: 'detached' });
  await expect.poll(() => compteur(page).textContent()).toBe('7 éléments');
  // Accents du Windows-1252 relus tels quels ; la ligne sans prélèvement est là.
  await page.getByLabel(/^Rechercher dans /).fill('Zoé n° 5');
  await expect.poll(() => lignes(page).count()).toBe(1);
  await page.getByRole('button', { name: 'Ouvrir' }).click();
  await page.getByText('Pas de prélèvement à cette visite').waitFor();
  await page.getByText('Tolérance bonne – œdème léger').waitFor();
  await page.getByRole('button', { name: 'Retour à la liste' }).click();
  await page.getByLabel(/^Rechercher dans /).fill('');
});

test('le même fichier une seconde fois : codes déjà enregistrés signalés, « Annuler » n’écrit rien', async () => {
  const page = session.page;
  await page.getByLabel('Fichier CSV à importer').setInputFiles(join(dossier, 'registre-arv.csv'));
  const apercu = page.getByRole('dialog', { name: "Aperçu de l'import CSV" });
  await apercu.waitFor();
  const problemes = await apercu.getByRole('listitem').allTextContents();
  expect(problemes).toHaveLength(10);
  expect(problemes).toContain('Ligne 2 : « N° dispensation » « ARV-1 » existe déjà dans ce module.');
  // Toutes les lignes ont un problème : rien à importer sans la case.
  expect(await apercu.getByRole('button', { name: 'Importer 0 ligne(s)' }).isDisabled()).toBe(true);
  await apercu.getByRole('button', { name: 'Annuler' }).click();
  await apercu.waitFor({ state: 'detached' });
  await expect.poll(() => message(page).textContent()).toBe('Import CSV annulé : aucune ligne enregistrée.');
  expect(await compteur(page).textContent()).toBe('7 éléments');
  expect(erreursPage).toEqual([]);
});
