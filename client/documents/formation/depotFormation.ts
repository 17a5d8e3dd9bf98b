import type { DefinitionModule } from '../../coeur/catalogue/types';
import { db } from '../../coeur/stockage/base';
import { idProgression, lireProgression, noterEvaluation, type ContexteNotation, type Progression, type ResultatNotation } from './progression';
import type { Question } from './questions';

// Accès de la formation au stockage local : sa table `formation` et le comptage des fiches d'entraînement.

/** Progression de l'apprenant, par identifiant de module ; les enregistrements des autres sont ignorés. */
export async function lireProgressions(apprenant: string): Promise<Record<string, Progression>> {
  const bruts = await db.formation.where('apprenant_id').equals(apprenant).toArray();
  const parModule: Record<string, Progression> = {};
  for (const brut of bruts) {
    const p = lireProgression(brut, apprenant);
    if (p) parModule[p.module_id] = p;
  }
  return parModule;
}

/** Fiches d'entraînement de chaque module, quel qu'en soit l'auteur. */
export async function compterFichesFormation(modules: readonly DefinitionModule[]): Promise<Record<string, number>> {
  const comptes: Record<string, number> = {};
  for (const m of modules) comptes[m.id] = await db.fiches(m.table).filter((f) => f.est_formation === true).count();
  return comptes;
}

/**
 * Note et enregistre dans une seule transaction : la relecture de la tentative précédente et l'écriture
 * ne peuvent pas être séparées par une autre notation du même apprenant.
 */
export async function noterEtEnregistrer(
  questions: readonly Question[],
  reponses: readonly (number | undefined)[],
  c: Omit<ContexteNotation, 'precedent'>,
): Promise<ResultatNotation> {
  return db.transaction('rw', db.formation, async () => {
    const brut = await db.formation.get(idProgression(c.apprenant, c.moduleId));
    const precedent = lireProgression(brut, c.apprenant) ?? undefined;
    const r = noterEvaluation(questions, reponses, { ...c, precedent });
    if (r.ok) await db.formation.put({ ...r.progression });
    return r;
  });
}
