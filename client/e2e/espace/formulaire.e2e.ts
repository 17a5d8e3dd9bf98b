import { afterAll, beforeAll, describe, expect, test } from 'vitest';
import { ouvrirNavigateur, servirDist, type ServeurStatique, type Session } from '../outils/navigateur';
import { AUJOURDHUI, champ, compteur, conteneurChamp, initialiserProprietaire, lignes, message, ouvrirModuleDepuisAccueil, INSTANT_FIXE } from './outils';

let serveur: ServeurStatique;
let session: Session;
const erreursPage: string[] = [];

beforeAll(async () => {
  serveur = await servirDist();
  session = await ouvrirNavigateur({ largeur: 1440, hauteur: 900 });
  session.page.on('pageerror', (e) => erreursPage.push(e.message));
  await session.page.clock.install({ time: INSTANT_FIXE });
  await initialiserProprietaire(session.page, serveur.url);
  await ouvrirModuleDepuisAccueil(session.page, /Dossiers mères/);
});
afterAll(async () => {
  await session?.fermer();
  await serveur?.fermer();
});

describe('module1 : création, modification, sortie et suppression', () => {
  test('nouvelle fiche : valeurs par défaut, terme et stade à choisir, calcul en direct, messages obligatoire et négatif', async () => {
    const page = session.page;
    await page.getByRole('button', { name: 'Ajouter Dossier mère' }).click();
    await page.getByRole('heading', { name: 'Enregistrer — Dossier mère' }).waitFor();
    expect(await champ(page, 'code_patiente').inputValue()).toMatch(/^DOS-2026-\d{4}$/);
    expect(await champ(page, 'date_inclusion').inputValue()).toBe(AUJOURDHUI);
    expect(await champ(page, 'terme_prevu').inputValue()).toBe('');
    expect(await champ(page, 'stade_clinique').inputValue()).toBe('');
    expect(await champ(page, 'stade_clinique').locator('option').first().textContent()).toBe('— Choisir —');
    expect(await champ(page, 'statut').inputValue()).toBe('Suivi prénatal actif');
    expect(await champ(page, 'quantite').inputValue()).toBe('');
    expect(await champ(page, 'montant_total').inputValue()).toBe('0 FCFA');

    await champ(page, 'quantite').fill('4');
    await champ(page, 'prix_unitaire').fill('2500');
    expect(await champ(page, 'montant_total').inputValue()).toBe('10 000 FCFA');
    expect(await champ(page, 'reste_a_payer').inputValue()).toBe('10 000 FCFA');

    await champ(page, 'identifiant_anonymise').fill('Patiente A.B. (25 ans)');
    await champ(page, 'montant_verse').fill('0');
    await page.getByRole('button', { name: 'Enregistrer', exact: true }).click();
    await expect.poll(() => conteneurChamp(page, 'centre_suivi').locator('.kaloma-erreur').textContent()).toBe(
      'Le champ « Centre de santé / Maternité » est obligatoire.',
    );
    expect(await conteneurChamp(page, 'prix_unitaire').locator('.kaloma-erreur').count()).toBe(0);
    expect(await conteneurChamp(page, 'stade_clinique').locator('.kaloma-erreur').textContent()).toBe('Le champ « Stade clinique OMS » est obligatoire.');
    expect(await conteneurChamp(page, 'terme_prevu').locator('.kaloma-erreur').textContent()).toBe('Le champ « Terme prévu (DPA) » est obligatoire.');
    await champ(page, 'terme_prevu').fill('18/12/2026');
    await champ(page, 'stade_clinique').selectOption('Stade 2 — Modéré');

    await champ(page, 'centre_suivi').fill('CSI Maternité Talangaï');
    await champ(page, 'quantite').fill('-3');
    await page.getByRole('button', { name: 'Enregistrer', exact: true }).click();
    await expect.poll(() => conteneurChamp(page, 'quantite').locator('.kaloma-erreur').textContent()).toBe(
      'Le champ « CPN réalisées » ne peut pas être négatif.',
    );
    // Rien n'est encore stocké.
    expect(await page.evaluate(() => localStorage.getItem('kaloma-draft-module1-op'))).toContain('Talangaï');

    await champ(page, 'quantite').fill('4');
    await page.getByRole('button', { name: 'Enregistrer', exact: true }).click();
    await expect.poll(() => message(page).textContent()).toBe('Enregistrement créé avec succès.');
    // La liste se recharge après le message : le compteur est attendu jusqu'à la fin du rechargement.
    await expect.poll(() => compteur(page).textContent()).toBe('1 élément');
    expect(await lignes(page).count()).toBe(1);
    expect(await lignes(page).first().textContent()).toContain('10 000 FCFA');
    // Après une création réussie, le brouillon est effacé.
    expect(await page.evaluate(() => localStorage.getItem('kaloma-draft-module1-op'))).toBeNull();
  });

  test('modification : valeurs stockées, « Mettre à jour », version 2 sur la fiche', async () => {
    const page = session.page;
    await page.getByRole('button', { name: 'Modifier' }).first().click();
    await page.getByRole('heading', { name: 'Modifier — Dossier mère' }).waitFor();
    expect(await champ(page, 'centre_suivi').inputValue()).toBe('CSI Maternité Talangaï');
    await champ(page, 'statut').selectOption('Transférée');
    await page.getByRole('button', { name: 'Mettre à jour' }).click();
    await expect.poll(() => message(page).textContent()).toBe('Modifications enregistrées.');
    expect(await page.evaluate(() => localStorage.getItem('kaloma-draft-module1-op'))).toBeNull();
    await page.getByRole('button', { name: 'Ouvrir' }).first().click();
    await page.getByText('Version 2').waitFor();
    expect(await page.locator('.kaloma-carte-entete .kaloma-badge').textContent()).toBe('Transférée');
    await page.getByRole('button', { name: 'Retour à la liste' }).click();
    await lignes(page).first().waitFor();
  });

  test('quitter un formulaire modifié : fenêtre à trois choix, brouillon gardé et relu après rechargement', async () => {
    const page = session.page;
    await page.getByRole('button', { name: 'Ajouter Dossier mère' }).click();
    await champ(page, 'centre_suivi').fill('CSI Poto-Poto');
    await page.getByRole('button', { name: 'Annuler' }).click();
    const dialogue = page.getByRole('dialog', { name: 'Modifications non enregistrées' });
    await dialogue.waitFor();
    await dialogue.getByRole('button', { name: 'Continuer la saisie' }).click();
    expect(await champ(page, 'centre_suivi').inputValue()).toBe('CSI Poto-Poto');

    // Le retour du shell ouvre la même fenêtre, un second retour la referme.
    const consomme = await page.evaluate(() => !window.dispatchEvent(new Event('kaloma-back-module', { cancelable: true })));
    expect(consomme).toBe(true);
    await dialogue.waitFor();
    await page.evaluate(() => window.dispatchEvent(new Event('kaloma-back-module', { cancelable: true })));
    await dialogue.waitFor({ state: 'detached' });

    await page.getByRole('button', { name: 'Retour à la liste' }).click();
    await dialogue.getByRole('button', { name: 'Abandonner' }).click();
    await lignes(page).first().waitFor();
    expect(await compteur(page).textContent()).toBe('1 élément');

    // Le brouillon gardé n'est repris qu'après la question.
    await page.getByRole('button', { name: 'Ajouter Dossier mère' }).click();
    await page.getByRole('button', { name: 'Reprendre', exact: true }).click();
    expect(await champ(page, 'centre_suivi').inputValue()).toBe('CSI Poto-Poto');

    await page.reload();
    await page.getByRole('heading', { name: /^Tableau de bord — / }).waitFor();
    await ouvrirModuleDepuisAccueil(page, /Dossiers mères/);
    await page.getByRole('button', { name: 'Ajouter Dossier mère' }).click();
    await page.getByRole('button', { name: 'Reprendre', exact: true }).click();
    expect(await champ(page, 'centre_suivi').inputValue()).toBe('CSI Poto-Poto');
    await page.getByRole('button', { name: 'Annuler' }).click();
    await lignes(page).first().waitFor();
  });

  test('suppression : fenêtre de confirmation puis message', async () => {
    const page = session.page;
    await page.getByRole('checkbox', { name: /^Sélectionner DOS-/ }).check();
    await page.getByRole('button', { name: 'Supprimer (1)' }).click();
    const dialogue = page.getByRole('dialog', { name: 'Confirmer la suppression' });
    expect(await dialogue.textContent()).toContain(
      "Voulez-vous supprimer définitivement 1 élément(s) sélectionné(s) ? Cette opération est enregistrée dans le journal d'audit SHA-256.",
    );
    await dialogue.getByRole('button', { name: 'Confirmer la suppression' }).click();
    await expect.poll(() => message(page).textContent()).toBe('1 élément(s) supprimé(s) définitivement.');
    await expect.poll(() => compteur(page).textContent()).toBe('0 élément');
    await page.getByText('Aucun élément enregistré dans Dossiers mères inscrites en cohorte PTME et consultations prénatales.').waitFor();
    expect(erreursPage).toEqual([]);
  });
});
