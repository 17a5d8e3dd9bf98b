import { execFileSync } from 'node:child_process';
import { mkdtemp, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import type { Page } from 'playwright-core';
import { afterAll, beforeAll, expect, test } from 'vitest';
import { catalogue, module1 } from '../../coeur/catalogue';
import { questionsEvaluation } from '../../documents/formation/questions';
import { AUJOURDHUI, champ, compteur, INSTANT_FIXE, message } from '../espace/outils';
import { ouvrirNavigateur, servirDist, type ServeurStatique, type Session } from '../outils/navigateur';
import { attendreDemarrage, creerProprietaire } from '../shell/pages';

// Parcours d'un apprenant dans le vrai Chromium : s'entraîner dans le module 1, réussir son évaluation,
// télécharger le certificat ; le tableau de bord et la liste opérationnelle n'en gardent aucune trace.

const captures = process.env.KALOMA_CAPTURES;
let serveur: ServeurStatique;
let session: Session;
let dossier: string;
beforeAll(async () => {
  serveur = await servirDist();
  dossier = await mkdtemp(join(tmpdir(), 'kaloma-formation-'));
});
afterAll(async () => {
  await session?.fermer();
  await serveur?.fermer();
  if (dossier) await rm(dossier, { recursive: true, force: true });
});

const barre = (page: Page) => page.getByRole('navigation', { name: 'Navigation principale' });
const bandeau = (page: Page) => page.locator('.kaloma-banner-formation');
const lectureTableauDeBord = (page: Page) =>
  page.locator('.kaloma-indicateur, .kaloma-acces-module .kaloma-badge').allTextContents();

/** Valeurs du tableau de bord une fois toutes calculées (certaines cartes affichent « … » pendant leur lecture). */
async function tableauDeBord(page: Page): Promise<string[]> {
  await expect.poll(async () => (await lectureTableauDeBord(page)).some((t) => t.includes('…'))).toBe(false);
  return lectureTableauDeBord(page);
}

test('s’entraîner dans le module 1, réussir l’évaluation, télécharger le certificat ; puis le diplôme', { timeout: 180_000 }, async () => {
  session = await ouvrirNavigateur({ largeur: 1440, hauteur: 900 });
  const { page } = session;
  await page.clock.install({ time: INSTANT_FIXE });
  await page.goto(serveur.url);
  await attendreDemarrage(page);
  await creerProprietaire(page, { identifiant: 'Clarisse' });
  const accueilAvant = await tableauDeBord(page);

  // « S'entraîner sur ce formulaire » depuis un formulaire modifié : mode formation, sans fenêtre de sortie.
  await barre(page).getByRole('button', { name: /^Dossiers mères/ }).click();
  await page.getByRole('button', { name: 'Ajouter Dossier mère' }).click();
  await champ(page, 'centre_suivi').fill('CSI Réel Poto-Poto');
  await page.getByRole('button', { name: "S'entraîner sur ce formulaire" }).click();
  await bandeau(page).getByText('Mode formation — Données fictives isolées').waitFor();
  await page.getByRole('button', { name: 'Ajouter Dossier mère' }).waitFor();
  expect(await page.getByRole('dialog', { name: 'Quitter le formulaire en cours' }).count()).toBe(0);
  expect(await compteur(page).textContent()).toBe('0 élément');
  // Le brouillon opérationnel reste ; celui de la formation est à part.
  expect(await page.evaluate(() => localStorage.getItem('kaloma-draft-module1-op'))).toContain('CSI Réel Poto-Poto');

  // Une fiche d'entraînement.
  await page.getByRole('button', { name: 'Ajouter Dossier mère' }).click();
  expect(await page.getByRole('button', { name: "S'entraîner sur ce formulaire" }).count()).toBe(0);
  expect(await champ(page, 'centre_suivi').inputValue()).toBe('');
  await champ(page, 'centre_suivi').fill('CSI Entraînement');
  await champ(page, 'identifiant_anonymise').fill('Patiente fictive');
  for (const [cle, valeur] of [['quantite', '2'], ['prix_unitaire', '1000'], ['montant_verse', '0'], ['terme_prevu', '18/12/2026']]) await champ(page, cle).fill(valeur);
  await champ(page, 'stade_clinique').selectOption('Stade 1 — Asymptomatique');
  await page.getByRole('button', { name: 'Enregistrer', exact: true }).click();
  await expect.poll(() => message(page).textContent()).toBe('Enregistrement créé avec succès.');
  // La liste se recharge après le message.
  await expect.poll(() => compteur(page).textContent()).toBe('1 élément');

  // Retour au mode opérationnel : la fiche d'entraînement n'y est pas.
  await bandeau(page).getByRole('button', { name: 'Revenir au mode opérationnel' }).click();
  await bandeau(page).waitFor({ state: 'detached' });
  await expect.poll(() => compteur(page).textContent()).toBe('0 élément');

  // Écran de formation.
  await barre(page).getByRole('button', { name: 'Formation', exact: true }).click();
  await page.getByRole('heading', { name: 'Formation officielle — KALOMA PTME' }).waitFor();
  const carte = page.getByRole('article', { name: module1.nom });
  await expect.poll(() => carte.textContent()).toContain("Fiches d'entraînement créées : 1 · Note : À évaluer");
  expect(await carte.locator('.kaloma-badge').textContent()).toBe('À commencer');
  expect(await page.locator('.kaloma-formation').textContent()).toContain('Apprenant : Clarisse · Progression : 0 module(s) réussi(s) sur 5 (seuil de réussite : 14/20).');

  // Évaluation : incomplète d'abord, puis 4 bonnes réponses sur 5.
  await carte.getByRole('button', { name: "Passer l'évaluation (/20)" }).click();
  const evaluation = page.getByRole('form', { name: `Évaluation vérifiée — ${module1.nom}` });
  await evaluation.getByRole('heading', { name: `Évaluation vérifiée — ${module1.nom} (notée sur 20)` }).waitFor();
  await evaluation.getByRole('button', { name: 'Corriger et noter (/20)' }).click();
  await page.getByText("Répondez à l'ensemble des 5 questions avant de valider votre évaluation.").waitFor();
  const questions = questionsEvaluation(module1);
  for (const [i, q] of questions.entries()) {
    const choix = i === 4 ? (q.bonneIndex + 1) % 3 : q.bonneIndex;
    await evaluation.getByRole('group', { name: `Question ${i + 1}/5 — ${q.enonce}` }).getByLabel(q.options[choix], { exact: true }).check();
  }
  if (captures) await page.screenshot({ path: join(captures, 'formation-evaluation.png'), fullPage: true });
  await evaluation.getByRole('button', { name: 'Corriger et noter (/20)' }).click();
  await page
    .getByText(`Évaluation réussie pour « ${module1.nom} » : 16/20 (4/5 bonnes réponses). Certificat officiel débloqué !`)
    .waitFor();
  expect(await evaluation.count()).toBe(0);
  await expect.poll(() => carte.locator('.kaloma-badge').textContent()).toBe('Réussi');
  expect(await carte.textContent()).toContain('Note : 16/20');
  expect(await page.locator('.kaloma-formation').textContent()).toContain('Progression : 1 module(s) réussi(s) sur 5');
  if (captures) await page.screenshot({ path: join(captures, 'formation-ecran.png'), fullPage: true });

  // Certificat : la fenêtre du titre, puis le PDF officiel.
  await carte.getByRole('button', { name: 'Certificat officiel' }).click();
  const dialogue = page.getByRole('dialog', { name: 'Titre officiel KALOMA' });
  await dialogue.getByRole('heading', { name: 'Certificat de réussite KALOMA' }).waitFor();
  const reference = (await dialogue.locator('.kaloma-titre-mentions').textContent())?.match(/CERT-PTM-MODULE1-\d{4}/)?.[0];
  expect(reference).toBeDefined();
  expect(await dialogue.textContent()).toContain(`KALOMA certifie que Clarisse a réussi le module « ${module1.nom} » de KALOMA PTME avec la note vérifiée de 16/20.`);
  if (captures) await page.screenshot({ path: join(captures, 'formation-certificat.png') });
  const [fichier] = await Promise.all([page.waitForEvent('download'), dialogue.getByRole('button', { name: 'Télécharger en PDF officiel' }).click()]);
  expect(fichier.suggestedFilename()).toBe(`Certificat-KALOMA-${reference}.pdf`);
  const chemin = join(captures ?? dossier, fichier.suggestedFilename());
  await fichier.saveAs(chemin);
  const texte = execFileSync('pdftotext', ['-raw', chemin, '-'], { encoding: 'utf8' }).replace(/\s+/g, ' ');
  for (const attendu of [
    'CERTIFICAT OFFICIEL DE RÉUSSITE DE MODULE',
    'Clarisse',
    `le module « ${module1.nom} » de la formation officielle`,
    'avec la note vérifiée de 16/20 (seuil requis : 14/20).',
    `Réf. : ${reference}`,
    `Réussite : ${AUJOURDHUI}`,
    `Délivré le : ${AUJOURDHUI}`,
  ]) {
    expect(texte).toContain(attendu);
  }
  await dialogue.getByRole('button', { name: 'Fermer' }).click();
  await expect.poll(() => page.locator('.kaloma-formation .kaloma-alert-info span').textContent()).toBe(`Fichier « Certificat-KALOMA-${reference}.pdf » téléchargé.`);

  // « S'entraîner en mode formation » rouvre le module dans l'espace d'entraînement.
  await carte.getByRole('button', { name: "S'entraîner en mode formation" }).click();
  await bandeau(page).waitFor();
  await expect.poll(() => compteur(page).textContent()).toBe('1 élément');
  await bandeau(page).getByRole('button', { name: 'Revenir au mode opérationnel' }).click();

  // Les quatre autres modules réussis : la carte du diplôme, une nouvelle référence à chaque ouverture.
  await barre(page).getByRole('button', { name: 'Formation', exact: true }).click();
  for (const m of catalogue.slice(1)) {
    const c = page.getByRole('article', { name: m.nom });
    await c.getByRole('button', { name: "Passer l'évaluation (/20)" }).click();
    const f = page.getByRole('form', { name: `Évaluation vérifiée — ${m.nom}` });
    for (const [i, q] of questionsEvaluation(m).entries()) {
      await f.getByRole('group', { name: `Question ${i + 1}/5 — ${q.enonce}` }).getByLabel(q.options[q.bonneIndex], { exact: true }).check();
    }
    await f.getByRole('button', { name: 'Corriger et noter (/20)' }).click();
    await expect.poll(() => c.locator('.kaloma-badge').textContent()).toBe('Réussi');
  }
  const carteDiplome = page.locator('.kaloma-formation-diplome');
  expect(await carteDiplome.textContent()).toContain('Diplôme officiel KALOMA de fin de formation acquisTous les 5 modules ont atteint le seuil de 14/20.');
  const referencesDiplome: string[] = [];
  for (let i = 0; i < 2; i++) {
    await carteDiplome.getByRole('button', { name: 'Ouvrir le diplôme officiel KALOMA' }).click();
    await dialogue.getByRole('heading', { name: 'Diplôme officiel KALOMA' }).waitFor();
    referencesDiplome.push((await dialogue.locator('.kaloma-titre-mentions').textContent())?.match(/DIPL-PTM-\d{4}/)?.[0] ?? '');
    if (i === 1) break;
    await page.keyboard.press('Escape');
    await dialogue.waitFor({ state: 'detached' });
    // Le second diplôme est délivré 25 ms plus tard à l'horloge de la page : ses chiffres changent.
    await page.clock.runFor(25);
  }
  expect(referencesDiplome[0]).toMatch(/^DIPL-PTM-\d{4}$/);
  expect(referencesDiplome[1]).not.toBe(referencesDiplome[0]);
  const [diplome] = await Promise.all([page.waitForEvent('download'), dialogue.getByRole('button', { name: 'Télécharger en PDF officiel' }).click()]);
  expect(diplome.suggestedFilename()).toBe(`Diplome-KALOMA-${referencesDiplome[1]}.pdf`);
  const cheminDiplome = join(captures ?? dossier, diplome.suggestedFilename());
  await diplome.saveAs(cheminDiplome);
  const texteDiplome = execFileSync('pdftotext', ['-raw', cheminDiplome, '-'], { encoding: 'utf8' }).replace(/\s+/g, ' ');
  expect(texteDiplome).toContain('DIPLÔME OFFICIEL KALOMA DE FIN DE FORMATION');
  expect(texteDiplome).toContain(`Réussite : ${AUJOURDHUI}`);
  await dialogue.getByRole('button', { name: 'Fermer' }).click();

  // Tableau de bord inchangé.
  await barre(page).getByRole('button', { name: 'Accueil', exact: true }).click();
  await page.getByRole('heading', { name: /^Tableau de bord — / }).waitFor();
  await expect.poll(() => tableauDeBord(page)).toEqual(accueilAvant);
});
