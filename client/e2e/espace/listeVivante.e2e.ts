import { rm } from 'node:fs/promises';
import { afterAll, beforeAll, expect, test } from 'vitest';
import { ouvrirNavigateur, servirDist, type ServeurStatique, type Session } from '../outils/navigateur';
import type { Banc } from '../donnees/banc/banc';
import { construireBanc } from '../donnees/banc/construire';
import { lignes } from './outils';

// La liste ouverte, avec une recherche, un filtre et un tri, reste juste pendant que la base change sous elle :
// écriture du formulaire, suppression, fiches reçues d'une autre installation (partage, paquet) et suppressions
// reçues (marqueurs). Après chaque changement, les lignes montrées sont celles que la version de référence calcule
// sur la table relue.

type FenetreBanc = { kalomaBanc: Banc };
const T = 'dossiers_meres_ptme';

let dossier: string;
let serveur: ServeurStatique;
let session: Session;

beforeAll(async () => {
  dossier = await construireBanc();
  serveur = await servirDist(dossier);
  session = await ouvrirNavigateur({ largeur: 1200, hauteur: 2000 });
});

afterAll(async () => {
  await session?.fermer();
  await serveur?.fermer();
  if (dossier) await rm(dossier, { recursive: true, force: true });
});

/** Codes attendus : table relue, liste calculée par la version de référence avec les critères de l'écran. */
async function codesAttendus(recherche: string, filtreStatut: string, tri: { cle: string; nature: 'texte' | 'date'; sens: 'asc' | 'desc' }) {
  return session.page.evaluate(
    async ([T, recherche, filtreStatut, tri]) => {
      const { stockage, reference, IndexRecherche } = (window as unknown as FenetreBanc).kalomaBanc;
      const chargees = reference.preparerFichesChargees(await stockage.lireFiches(T as string), false);
      const criteres = { recherche: recherche as string, filtreStatut: filtreStatut as string, cleStatut: 'statut', tri: tri as never };
      return reference.calculerListeVisible(chargees, criteres, new IndexRecherche()).map((f) => String(f.code_patiente));
    },
    [T, recherche, filtreStatut, tri] as const,
  );
}

const codesMontres = () => lignes(session.page).locator('td:nth-child(2)').allTextContents();

async function attendreCodes(attendus: string[]) {
  await expect.poll(async () => (await codesMontres()).map((c) => c.replace(/^EXEMPLE/, '')), { timeout: 30_000 }).toEqual(attendus);
}

// Petite liste : recherche servie dans la page ; `travailleur` : par le travailleur, comme une grande liste.
test.each(['liste', 'liste&travailleur'])('?%s : recherche, filtre et tri restent justes après écritures, suppressions et fiches reçues, liste ouverte', async (parametres) => {
  const { page } = session;
  await page.goto(serveur.url);
  await page.waitForSelector('body[data-pret="1"]');
  // Base vidée entre les deux passages.
  await page.evaluate(async (T) => {
    const { stockage } = (window as unknown as FenetreBanc).kalomaBanc;
    await stockage.supprimerFiches(T, (await stockage.lireFiches(T)).map((f) => f.id), 'awa');
  }, T);
  // Trente fiches de départ : accents, casse, dates au format de l'écran, statuts variés.
  await page.evaluate(async (T) => {
    const { stockage } = (window as unknown as FenetreBanc).kalomaBanc;
    const statuts = ['Suivi prénatal actif', 'Transférée', 'À relancer'];
    const noms = ['Élodie Ngoma', 'elodie ngoma', 'Awa Koné', 'AWA KONE', 'Françoise', 'Zoé'];
    await stockage.enregistrerFichesEnLot(
      T,
      Array.from({ length: 30 }, (_, i) => ({
        id: `f${String(i).padStart(2, '0')}`,
        code_patiente: `DOS-${String(i).padStart(2, '0')}`,
        date_inclusion: `${String((i % 28) + 1).padStart(2, '0')}/${String((i % 12) + 1).padStart(2, '0')}/202${5 + (i % 2)}`,
        identifiant_anonymise: noms[i % noms.length],
        statut: statuts[i % statuts.length],
      })),
      'awa',
    );
  }, T);
  await page.goto(`${serveur.url}?${parametres}`);
  await page.locator('.kaloma-espace-compteur').getByText('30 éléments').waitFor();

  // Critères de l'écran : « elodie » (accents et casse ignorés), statut « Transférée », tri par initiales croissant.
  await page.getByRole('searchbox').fill('elodie');
  await page.getByLabel('Filtrer par statut').selectOption('Transférée');
  await page.locator('.kaloma-entete-tri', { hasText: /^Initiales/ }).click();
  await page.locator('.kaloma-entete-tri', { hasText: /\[A-Z\]$/ }).waitFor();
  const tri = { cle: 'identifiant_anonymise', nature: 'texte' as const, sens: 'asc' as const };
  // L'indicateur « Total » suit l'ensemble visible (ses valeurs sont gardées par ensemble : une écriture doit les refaire).
  const total = page.locator('.kaloma-indicateur', { hasText: 'Total mères ptme' }).locator('.kaloma-indicateur-valeur');
  const verifier = async () => {
    const attendus = await codesAttendus('elodie', 'Transférée', tri);
    await attendreCodes(attendus);
    await expect.poll(() => total.textContent()).toBe(String(attendus.length));
    return attendus;
  };
  expect((await verifier()).length).toBeGreaterThan(0);
  // Le passage « travailleur » a bien chargé le travailleur de la liste (sinon la recherche resterait dans la page).
  const charges = await page.evaluate(() => performance.getEntriesByType('resource').map((e) => e.name));
  expect(charges.some((n) => /travailleur-[^/]*\.js$/.test(n))).toBe(parametres.includes('travailleur'));

  const changements: [string, (T: string) => Promise<unknown>][] = [
    // Le formulaire : une nouvelle fiche qui convient, une fiche qui ne convient plus.
    ['écriture du formulaire', (T) => (window as unknown as FenetreBanc).kalomaBanc.stockage.enregistrerFiche(T, { id: 'n1', code_patiente: 'DOS-N1', identifiant_anonymise: 'Élodie Bis', statut: 'Transférée', date_inclusion: '01/01/2026' }, 'awa')],
    ['modification qui sort du filtre', (T) => (window as unknown as FenetreBanc).kalomaBanc.stockage.enregistrerFiche(T, { id: 'f01', statut: 'À relancer' }, 'awa')],
    ['suppression', (T) => (window as unknown as FenetreBanc).kalomaBanc.stockage.supprimerFiches(T, ['f07'], 'awa')],
    [
      'fiches reçues d’une autre installation',
      (T) =>
        (window as unknown as FenetreBanc).kalomaBanc.stockage.ecrireFichesTelles(T, [
          { id: 'r1', op_uuid: 'r1', version_enregistrement: 1, cree_le: '2026-01-01T00:00:00.000Z', modifie_le: '2030-01-01T00:00:00.000Z', est_exemple: false, est_formation: false, code_patiente: 'DOS-R1', identifiant_anonymise: 'ÉLODIE A', statut: 'Transférée' },
          { id: 'f13', op_uuid: 'r2', version_enregistrement: 9, cree_le: '2026-01-01T00:00:00.000Z', modifie_le: '2030-01-01T00:00:00.000Z', est_exemple: false, est_formation: false, code_patiente: 'DOS-13', identifiant_anonymise: 'Awa', statut: 'Transférée' },
        ]),
    ],
    ['suppressions reçues', (T) => (window as unknown as FenetreBanc).kalomaBanc.stockage.appliquerMarqueurs([{ table: T, id: 'r1', deleted_at: '2030-01-02T00:00:00.000Z', deleted_by: 'autre' }], 'awa')],
  ];
  const vus: string[][] = [];
  for (const [, changer] of changements) {
    await page.evaluate(changer, T);
    vus.push(await verifier());
  }
  // Chaque changement a bien changé ce que l'écran montre.
  for (let i = 1; i < vus.length; i++) expect(vus[i]).not.toEqual(vus[i - 1]);
  // La saisie continue de répondre sur la liste à jour : recherche raccourcie, puis effacée.
  await page.getByRole('searchbox').fill('elo');
  await attendreCodes(await codesAttendus('elo', 'Transférée', tri));
  await page.getByRole('searchbox').fill('');
  await attendreCodes(await codesAttendus('', 'Transférée', tri));
  // « e » retient toutes les fiches du filtre (« false » est dans chacune) : les indicateurs sont ceux de l'ensemble
  // sans recherche, et une écriture les refait.
  await page.getByRole('searchbox').fill('e');
  const toutes = await codesAttendus('e', 'Transférée', tri);
  expect(toutes).toEqual(await codesAttendus('', 'Transférée', tri));
  await attendreCodes(toutes);
  await expect.poll(() => total.textContent()).toBe(String(toutes.length));
  await page.evaluate((T) => (window as unknown as FenetreBanc).kalomaBanc.stockage.enregistrerFiche(T, { id: 'n2', code_patiente: 'DOS-N2', statut: 'Transférée' }, 'awa'), T);
  await attendreCodes(await codesAttendus('e', 'Transférée', tri));
  await expect.poll(() => total.textContent()).toBe(String(toutes.length + 1));
});
