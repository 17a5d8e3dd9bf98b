import { afterAll, beforeAll, describe, expect, test } from 'vitest';
import type { Page } from 'playwright-core';
import { ouvrirNavigateur, servirDist, type ServeurStatique, type Session } from '../outils/navigateur';
import { champ, compteur, conteneurChamp, initialiserProprietaire, message, ouvrirModuleDepuisAccueil } from './outils';

// Une nouvelle dispensation, un accouchement ou un examen d'enfant ne s'enregistre pas sans que les résultats
// et décisions cliniques aient été choisis ; une date improbable est signalée sans bloquer.

let serveur: ServeurStatique;
let session: Session;
const erreursPage: string[] = [];

beforeAll(async () => {
  serveur = await servirDist();
  session = await ouvrirNavigateur({ largeur: 1440, hauteur: 900 });
  session.page.on('pageerror', (e) => erreursPage.push(e.message));
  await initialiserProprietaire(session.page, serveur.url);
});
afterAll(async () => {
  await session?.fermer();
  await serveur?.fermer();
});

const erreurDe = (page: Page, cle: string) => conteneurChamp(page, cle).locator('.kaloma-erreur');

async function nouvelleFiche(page: Page, module: RegExp, objet: string, tape: Record<string, string>) {
  await page.goto(serveur.url);
  await page.getByRole('heading', { name: /^Tableau de bord — / }).waitFor();
  await ouvrirModuleDepuisAccueil(page, module);
  await page.getByRole('button', { name: `Ajouter ${objet}` }).click();
  await page.getByRole('heading', { name: `Enregistrer — ${objet}` }).waitFor();
  for (const [cle, valeur] of Object.entries(tape)) await champ(page, cle).fill(valeur);
}

/** Enregistrer sans avoir choisi : chaque champ clinique a son message, rien n'est stocké. */
async function refuseSansChoix(page: Page, libelles: Record<string, string>) {
  for (const cle of Object.keys(libelles)) expect(await champ(page, cle).inputValue(), cle).toBe('');
  await page.getByRole('button', { name: 'Enregistrer', exact: true }).click();
  for (const [cle, libelle] of Object.entries(libelles)) {
    await expect.poll(() => erreurDe(page, cle).textContent(), { message: cle }).toBe(`Le champ « ${libelle} » est obligatoire.`);
  }
  expect(await compteur(page).textContent()).toBe('0 élément');
}

async function enregistrerAvec(page: Page, choix: Record<string, string>) {
  for (const [cle, valeur] of Object.entries(choix)) {
    if ((await champ(page, cle).evaluate((e) => e.tagName)) === 'SELECT') await champ(page, cle).selectOption(valeur);
    else await champ(page, cle).fill(valeur);
  }
  await page.getByRole('button', { name: 'Enregistrer', exact: true }).click();
  await expect.poll(() => message(page).textContent()).toBe('Enregistrement créé avec succès.');
  await expect.poll(() => compteur(page).textContent()).toBe('1 élément');
}

const nombres = { quantite: '30', prix_unitaire: '0', montant_verse: '0' };

describe('nouvelle fiche clinique : rien n’est choisi à la place de la personne qui saisit', () => {
  test('dispensation ARV : schéma, charge virale, observance et prochain renouvellement à choisir ; date future signalée', async () => {
    const page = session.page;
    await nouvelleFiche(page, /ARV/, 'Dispensation ARV', { dossier_patiente: 'PTME-2026-001', ...nombres });
    expect(await champ(page, 'charge_virale_resultat').locator('option').allTextContents()).toEqual([
      '— Choisir —',
      'Indétectable (< 50 copies/mL)',
      'Supprimée (< 1000 copies/mL)',
      'Élevée (>= 1000 copies/mL)',
      'En attente laboratoire',
      'Pas de prélèvement à cette visite',
    ]);
    await refuseSansChoix(page, {
      prochain_rdv_arv: 'Prochain renouvellement',
      protocole_arv: 'Schéma thérapeutique',
      charge_virale_resultat: 'Résultat charge virale',
      statut: 'Observance ARV',
    });
    // Une remise datée de demain : avertissement sous le champ, l'enregistrement reste possible.
    const demain = new Date(Date.now() + 86_400_000);
    const jj = (d: Date) => `${String(d.getDate()).padStart(2, '0')}/${String(d.getMonth() + 1).padStart(2, '0')}/${d.getFullYear()}`;
    await champ(page, 'date_dispensation').fill(jj(demain));
    await expect.poll(() => conteneurChamp(page, 'date_dispensation').locator('.kaloma-avertissement').textContent()).toMatch(/^Date dans le futur/);
    await champ(page, 'prochain_rdv_arv').fill('01/01/2020');
    await expect.poll(() => conteneurChamp(page, 'prochain_rdv_arv').locator('.kaloma-avertissement').textContent()).toBe(
      `Date antérieure à « Date remise ARV » (${jj(demain)}) : vérifiez la saisie.`,
    );
    // Contrôle visuel quand KALOMA_CAPTURES désigne un dossier.
    if (process.env.KALOMA_CAPTURES) await page.screenshot({ path: `${process.env.KALOMA_CAPTURES}/saisie-arv-avertissements.png`, fullPage: true });
    await enregistrerAvec(page, {
      protocole_arv: 'TLD (TDF + 3TC + DTG)',
      charge_virale_resultat: 'Pas de prélèvement à cette visite',
      statut: 'Observance moyenne',
    });
  });

  test('accouchement : mode, prophylaxie, alimentation et statut néonatal à choisir', async () => {
    const page = session.page;
    await nouvelleFiche(page, /Accouchements/, 'Accouchement PTME', { dossier_mere: 'PTME-2026-003', quantite: '32', prix_unitaire: '0', montant_verse: '0' });
    await refuseSansChoix(page, {
      voie_accouchement: "Mode d'accouchement",
      prophylaxie_enfant: 'Prophylaxie nouveau-né',
      mode_allaitement: 'Alimentation choisie',
      statut: 'Statut néonatal',
    });
    await enregistrerAvec(page, {
      voie_accouchement: 'Voie basse sécurisée',
      prophylaxie_enfant: 'Bithérapie AZT + NVP 6 à 12 semaines',
      mode_allaitement: 'Substitut lacté exclusif sécurisé',
      statut: 'Prophylaxie en cours',
    });
  });

  test('examen PCR : étape, cotrimoxazole et résultat à choisir ; « En attente résultat labo » sans date de résultat', async () => {
    const page = session.page;
    await nouvelleFiche(page, /Dépistage précoce/, 'Examen PCR enfant', { identifiant_nourrisson: 'Enfant de PTME-2026-004', quantite: '6', prix_unitaire: '0', montant_verse: '0' });
    await refuseSansChoix(page, {
      type_test_pcr: 'Étape de dépistage',
      cotrimoxazole_actif: 'Prophylaxie Cotrimoxazole',
      statut: 'Résultat & décision',
    });
    // Un résultat rendu exige sa date ; un prélèvement en attente n'en a pas.
    await champ(page, 'statut').selectOption('Négatif — Non infecté');
    await page.getByRole('button', { name: 'Enregistrer', exact: true }).click();
    await expect.poll(() => erreurDe(page, 'date_resultat').textContent()).toBe('Le champ « Date rendu résultat » est obligatoire.');
    expect(await compteur(page).textContent()).toBe('0 élément');
    await enregistrerAvec(page, {
      type_test_pcr: 'PCR 1 précoce (6 semaines)',
      cotrimoxazole_actif: 'Oui — Débutée dès 6 semaines',
      statut: 'En attente résultat labo',
    });
    expect(erreursPage).toEqual([]);
  });
});
