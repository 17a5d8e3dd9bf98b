import type { Page } from 'playwright-core';
import { COHORTE } from '../../coeur/suivi/cohorte.fixture';

// La petite cohorte des tests de calcul, écrite dans la vraie base de la page (comme après des semaines de saisie).

export const AUJOURDHUI = new Date(2026, 11, 13, 9, 0, 0);

export async function ecrireCohorte(page: Page): Promise<void> {
  const tables = Object.fromEntries(
    Object.entries(COHORTE).map(([t, fiches]) => [
      t,
      (fiches ?? []).map((f, i) => ({
        op_uuid: `op-${t}-${i}`,
        version_enregistrement: 1,
        cree_le: '2026-11-01T08:00:00.000Z',
        ...f,
        modifie_le: f.modifie_le ?? '2026-11-01T08:00:00.000Z',
      })),
    ]),
  );
  await page.evaluate(async (donnees) => {
    await new Promise<void>((ok, ko) => {
      const ouverture = indexedDB.open('kaloma_com_kaloma_ptme');
      ouverture.onerror = () => ko(ouverture.error);
      ouverture.onsuccess = () => {
        const base = ouverture.result;
        const tx = base.transaction(Object.keys(donnees), 'readwrite');
        for (const [t, fiches] of Object.entries(donnees)) for (const f of fiches) tx.objectStore(t).put(f);
        tx.oncomplete = () => {
          base.close();
          ok();
        };
        tx.onerror = () => ko(tx.error);
      };
    });
  }, tables);
}

/** Une fiche saisie plus tard (un résultat rendu après l'envoi au district), écrite dans la vraie base de la page. */
export async function ajouterFiche(page: Page, table: string, fiche: Record<string, unknown>): Promise<void> {
  const complete = { op_uuid: `op-${String(fiche.id)}`, version_enregistrement: 1, cree_le: '2026-12-13T08:30:00.000Z', modifie_le: '2026-12-13T08:30:00.000Z', est_exemple: false, est_formation: false, ...fiche };
  await page.evaluate(
    async ({ t, f }) => {
      await new Promise<void>((ok, ko) => {
        const ouverture = indexedDB.open('kaloma_com_kaloma_ptme');
        ouverture.onerror = () => ko(ouverture.error);
        ouverture.onsuccess = () => {
          const base = ouverture.result;
          const tx = base.transaction([t], 'readwrite');
          tx.objectStore(t).put(f);
          tx.oncomplete = () => {
            base.close();
            ok();
          };
          tx.onerror = () => ko(tx.error);
        };
      });
    },
    { t: table, f: complete },
  );
}
