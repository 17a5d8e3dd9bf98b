import { module1, module3, module4 } from '../../catalogue/modules';
import type { DatesLiees } from '../../champs';
import { chargerFichesModule } from '../../espace/donnees/source';
import type { ContexteModule } from '../../espace/types';
import { numeroJour } from '../../suivi/jours';
import { codeDuLien, codeNormalise, type Fiche } from '../../suivi/liens';
import type { Valeurs } from './valeurs';

// Fiches d'un autre module que le formulaire lit par le champ de lien (même règle de code que le suivi) :
// la naissance d'un examen d'enfant, le dossier de la mère d'une naissance.

/** Table lue par le formulaire du module, s'il en lit une. */
export function moduleLuPar(idModule: string) {
  if (idModule === module3.id) return module1;
  if (idModule === module4.id) return module3;
  return null;
}

/** Les fiches du module lié, dans l'espace courant (formation ou non, tables reçues en mode collaborateur). */
export async function chargerFichesLiees(ctx: ContexteModule): Promise<readonly Fiche[]> {
  const lu = moduleLuPar(ctx.module.id);
  return lu ? chargerFichesModule({ ...ctx, module: lu }) : [];
}

/**
 * Naissance d'un examen d'enfant : celle dont il porte le N° accouchement ; sinon, s'il porte le code de la mère,
 * sa naissance la plus récente au jour du prélèvement, quand elle est seule ce jour-là (jumeaux : rien n'est deviné).
 */
export function naissanceDeLExamen(valeurs: Valeurs, naissances: readonly Fiche[]): Fiche | null {
  const code = codeDuLien(valeurs.identifiant_nourrisson);
  if (!code) return null;
  const directe = naissances.find((n) => codeNormalise(n.code_naissance) === code);
  if (directe) return directe;
  const prelevement = numeroJour(valeurs.date_prelevement);
  const candidates = naissances
    .filter((n) => codeDuLien(n.dossier_mere) === code)
    .map((n) => ({ n, jour: numeroJour(n.date_accouchement) }))
    .filter((c): c is { n: Fiche; jour: number } => c.jour !== null && (prelevement === null || c.jour <= prelevement))
    .sort((a, b) => a.jour - b.jour);
  const derniere = candidates.at(-1);
  if (!derniere || candidates.at(-2)?.jour === derniere.jour) return null;
  return derniere.n;
}

/** Dossier mère d'une naissance, par le code de son champ de lien ; à code égal, le premier l'emporte. */
export function mereDeLaNaissance(valeurs: Valeurs, meres: readonly Fiche[]): Fiche | null {
  const code = codeDuLien(valeurs.dossier_mere);
  return (code && meres.find((m) => codeNormalise(m.code_patiente) === code)) || null;
}

/** Dates des fiches liées pour les contrôles de dates du formulaire. */
export function datesLiees(idModule: string, valeurs: Valeurs, liees: readonly Fiche[]): DatesLiees {
  if (idModule !== module3.id) return {};
  const mere = mereDeLaNaissance(valeurs, liees);
  return mere && typeof mere.date_inclusion === 'string' ? { inclusion_mere: mere.date_inclusion } : {};
}

/** Proposition de la date de naissance d'un examen d'enfant, avec la naissance d'où elle vient. */
export interface Proposition {
  valeur: string;
  source: string;
}

const texte = (v: unknown) => (typeof v === 'string' ? v : '');

/**
 * Date de naissance de l'enfant reprise de la naissance liée. Seule une case vide ou encore égale à la proposition
 * précédente suit le lien : une date tapée n'est jamais remplacée. Lien perdu : la proposition précédente est retirée.
 */
export function proposerNaissance(
  valeurs: Valeurs,
  naissances: readonly Fiche[],
  precedente: Proposition | null,
): { valeurs: Valeurs; proposition: Proposition | null } {
  const courante = texte(valeurs.date_naissance_enfant);
  const libre = courante === '' || (precedente !== null && courante === precedente.valeur);
  if (!libre) return { valeurs, proposition: null };
  const naissance = naissanceDeLExamen(valeurs, naissances);
  const date = naissance ? texte(naissance.date_accouchement) : '';
  if (naissance && date) {
    const proposition = { valeur: date, source: texte(naissance.code_naissance) };
    return { valeurs: courante === date ? valeurs : { ...valeurs, date_naissance_enfant: date }, proposition };
  }
  return { valeurs: courante === '' ? valeurs : { ...valeurs, date_naissance_enfant: '' }, proposition: null };
}
