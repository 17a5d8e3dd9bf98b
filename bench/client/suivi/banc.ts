// Page du banc : 10 000 fiches liées réparties sur les cinq tables, puis relances et cascade mesurées dans la page.
import { calculerCascade } from '../../../client/coeur/suivi/cascade';
import { numeroJour } from '../../../client/coeur/suivi/jours';
import { calculerRelances } from '../../../client/coeur/suivi/relances';
import { genererTables } from '../../../client/coeur/suivi/aleatoire.fixture';

function mediane(v: number[]): number {
  const t = [...v].sort((a, b) => a - b);
  return t.length % 2 ? t[(t.length - 1) / 2] : (t[t.length / 2 - 1] + t[t.length / 2]) / 2;
}

/**
 * Mesures en millisecondes. Chaque passage part d'un objet de tables neuf (comme à l'ouverture d'un écran, la base
 * liée est reconstruite) : liste du jour, puis cascade du mois et du trimestre. Puis, à part, un changement de période
 * du rapport sur des tables déjà liées.
 */
export function mesurer(repetitions: number, total = 10_000) {
  const source = genererTables(total);
  const aujourdhui = numeroJour('13/12/2026')!;
  const relances: number[] = [];
  const cascades: number[] = [];
  const ensemble: number[] = [];
  const changementPeriode: number[] = [];
  let lignes = 0;
  let inscrites = 0;
  for (let i = 0; i < repetitions; i++) {
    const tables = { ...source };
    const t0 = performance.now();
    lignes = calculerRelances(tables, aujourdhui).lignes.length;
    const t1 = performance.now();
    inscrites = calculerCascade(tables, { type: 'mois', annee: 2026, mois: 11 })!.etapes[0].numerateur.length;
    calculerCascade(tables, { type: 'trimestre', annee: 2026, trimestre: 4 });
    const t2 = performance.now();
    calculerCascade(tables, { type: 'mois', annee: 2026, mois: 1 + (i % 12) });
    const t3 = performance.now();
    relances.push(t1 - t0);
    cascades.push(t2 - t1);
    ensemble.push(t2 - t0);
    changementPeriode.push(t3 - t2);
  }
  return {
    fiches: total,
    lignes,
    inscrites,
    relances: mediane(relances),
    cascades: mediane(cascades),
    ensemble: mediane(ensemble),
    changementPeriode: mediane(changementPeriode),
    pire: Math.max(...ensemble),
    premier: ensemble[0],
  };
}

(window as unknown as { bancSuivi: { mesurer: typeof mesurer } }).bancSuivi = { mesurer };
document.body.dataset.pret = '1';
