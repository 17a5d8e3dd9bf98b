import { execFileSync } from 'node:child_process';
import { mkdtemp, rm, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import type { Page } from 'playwright-core';
import { afterAll, beforeAll, expect, test } from 'vitest';
import { ouvrirNavigateur, servirDist, type ServeurStatique, type Session } from '../outils/navigateur';
import { initialiserProprietaire, lignes, message, ouvrirModuleDepuisAccueil } from '../espace/outils';

// Le vrai client construit : une liste du module 1 devient un PDF (aperçu, liste, fiche, fiche vierge),
// vérifié par pdftotext ; l'alignement réglé sur la liste suit jusqu'à l'aperçu.

let serveur: ServeurStatique;
let session: Session;
let dossier: string;
const demandes: string[] = [];

beforeAll(async () => {
  serveur = await servirDist();
  session = await ouvrirNavigateur({ largeur: 1440, hauteur: 900 });
  dossier = await mkdtemp(join(tmpdir(), 'kaloma-pdf-espace-'));
  session.page.on('request', (r) => demandes.push(new URL(r.url()).pathname));
  await initialiserProprietaire(session.page, serveur.url);
  await ouvrirModuleDepuisAccueil(session.page, /Mères PTME/);
});
afterAll(async () => {
  await session?.fermer();
  await serveur?.fermer();
  if (dossier) await rm(dossier, { recursive: true, force: true });
});

async function telecharger(page: Page, clic: () => Promise<void>): Promise<{ nom: string; texte: string }> {
  const [fichier] = await Promise.all([page.waitForEvent('download'), clic()]);
  const chemin = join(dossier, fichier.suggestedFilename());
  await fichier.saveAs(chemin);
  return { nom: fichier.suggestedFilename(), texte: execFileSync('pdftotext', ['-raw', chemin, '-'], { encoding: 'utf8' }) };
}

test('liste importée → aperçu → PDF paysage ; fiche → PDF portrait ; fiche vierge', async () => {
  const page = session.page;
  const entetes = 'code_patiente;date_inclusion;terme_prevu;identifiant_anonymise;centre_suivi;stade_clinique;quantite;prix_unitaire;montant_verse;statut';
  const csv = [entetes];
  for (let i = 1; i <= 17; i++) {
    const ident = i === 1 ? '"Patiente <A&B> ""Zoé"""' : `Patiente n° ${i}`;
    csv.push(`PTME-2026-${String(i).padStart(3, '0')};0${(i % 9) + 1}/06/2026;18/12/2026;${ident};CSI Maternité Makélékélé;Stade 1 — Asymptomatique;${i};2500;0;Suivi prénatal actif`);
  }
  const chemin = join(dossier, 'meres.csv');
  await writeFile(chemin, csv.join('\r\n'));
  await page.locator('input[type=file]').setInputFiles(chemin);
  await page.getByRole('dialog', { name: "Aperçu de l'import CSV" }).getByRole('button', { name: 'Importer 17 ligne(s)' }).click();
  await expect.poll(() => message(page).textContent()).toBe('17 ligne(s) importée(s) depuis le fichier CSV.');
  expect(demandes.some((d) => /pdfmake|vfs_fonts/.test(d))).toBe(false);

  // Aperçu de la liste affichée, puis le PDF en paysage (orientation de liste par défaut).
  await page.getByRole('button', { name: 'Aperçu', exact: true }).click();
  const dialogue = page.getByRole('dialog', { name: /^Aperçu A4 : État — Dossiers mères/ });
  await dialogue.waitFor();
  expect(await dialogue.getByText('Page 1 / 2', { exact: true }).count()).toBe(1);
  const liste = await telecharger(page, () => dialogue.getByRole('button', { name: 'PDF (Paysage)' }).click());
  expect(liste.nom).toMatch(/^module1-landscape-\d{13}\.pdf$/);
  expect(liste.texte).toContain('ÉTAT — DOSSIERS MÈRES INSCRITES EN COHORTE PTME ET CONSULTATIONS PRÉNATALES');
  expect(liste.texte).toContain('Mon Entreprise');
  expect(liste.texte).toContain('République du Congo');
  expect(liste.texte).toMatch(/Patiente <A&B>\s+"Zoé"/);
  expect(liste.texte).toContain('42 500 FCFA');
  expect(liste.texte).toMatch(/Fait à Brazzaville, le \d{2}\/\d{2}\/\d{4}/);
  expect(liste.texte).toContain('A4 Paysage · Page 1 sur 2');
  expect(liste.texte).not.toContain('Réf. :');
  await expect.poll(() => message(page).textContent()).toMatch(/^Fichier « module1-landscape-\d+\.pdf » téléchargé\. \(Paysage \(A4 horizontal\)\)$/);
  expect(demandes.filter((d) => /\/assets\/pdfmake\.min-[^/]+\.js$/.test(d))).toHaveLength(1);
  expect(demandes.filter((d) => /\/assets\/vfs_fonts-[^/]+\.js$/.test(d))).toHaveLength(1);
  await page.keyboard.press('Escape');
  await expect.poll(() => dialogue.count()).toBe(0);

  // Fiche d'un enregistrement : portrait par défaut, avec sa référence.
  await page.getByLabel(/^Rechercher dans /).fill('PTME-2026-001');
  await lignes(page).first().getByRole('button', { name: 'Ouvrir' }).click();
  const fiche = await telecharger(page, () => page.getByRole('button', { name: 'Exporter PDF' }).click());
  expect(fiche.nom).toMatch(/^module1-portrait-\d{13}\.pdf$/);
  expect(fiche.texte).toContain('DOSSIER MÈRE');
  expect(fiche.texte).toContain('Réf. : PTME-2026-001');
  expect(fiche.texte).toContain('Information enregistrée');
  expect(fiche.texte).toContain('Signature et cachet');
  expect(fiche.texte).toContain('A4 Portrait · Page 1 sur 1');
  await page.getByRole('button', { name: 'Retour à la liste' }).click();
  await page.getByLabel(/^Rechercher dans /).fill('');

  // Liste passée en portrait pendant la visite : la fiche vierge suit cette orientation.
  await page.getByRole('radiogroup', { name: 'Orientation du document A4 (impression et PDF)' }).getByRole('radio', { name: 'Portrait' }).click();
  const vierge = await telecharger(page, () => page.getByRole('button', { name: 'Fiche vierge' }).click());
  expect(vierge.nom).toBe('fiche-vierge-module1-portrait.pdf');
  expect(vierge.texte).toContain('FICHE DE SAISIE VIERGE');
  expect(vierge.texte).toContain('Repère');
  expect(vierge.texte).not.toContain('Fait à');
  await expect.poll(() => message(page).textContent()).toBe('Fichier « fiche-vierge-module1-portrait.pdf » téléchargé. (Portrait (A4 vertical))');
});

test('alignement : la barre vise la première cellule, « Droite » s\'applique et se compte', async () => {
  const page = session.page;
  const bouton = page.getByRole('button', { name: /^Alignement/ });
  await bouton.click();
  const barre = page.getByRole('toolbar', { name: 'Alignement et espacement des cellules du tableau' });
  await barre.waitFor();
  expect(await barre.locator('.kaloma-cible-alignement').textContent()).toBe('Ligne 1 · N° cohorte PTME');
  await barre.getByRole('button', { name: 'Droite' }).click();
  expect(await page.getByRole('button', { name: 'Alignement (1)' }).count()).toBe(1);
  const premiere = lignes(page).first().locator('td').nth(1);
  expect(await premiere.evaluate((td) => getComputedStyle(td).textAlign)).toBe('right');
  // Un clic sur un en-tête vise la colonne (portée Colonne) au lieu de trier.
  await page.getByRole('button', { name: /^Date d'inclusion/ }).click();
  expect(await barre.locator('.kaloma-cible-alignement').textContent()).toBe("En-tête · Date d'inclusion");
  expect(await barre.getByRole('button', { name: 'Colonne' }).getAttribute('aria-pressed')).toBe('true');
  await barre.getByRole('button', { name: 'Réinitialiser' }).click();
  expect(await page.getByRole('button', { name: 'Alignement', exact: true }).count()).toBe(1);
});
