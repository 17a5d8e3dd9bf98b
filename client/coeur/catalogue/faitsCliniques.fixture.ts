import { moduleParId } from './modules';
import type { DefinitionModule, IdModule } from './types';

// Issues réelles ajoutées aux listes (décès, transfert, prophylaxie non administrée…) et dates de l'enfant :
// les valeurs que les tests font passer par chaque chemin d'une fiche (formulaire, carte, PDF, CSV, paquet).

export const NOUVEAUTES: Readonly<Partial<Record<IdModule, Readonly<Record<string, readonly string[]>>>>> = {
  module1: { statut: ['Décédée', 'Perdue de vue (confirmée)'] },
  module3: {
    prophylaxie_enfant: ['Aucune — non administrée'],
    mode_allaitement: ['Allaitement mixte'],
    statut: ['Prophylaxie non administrée', 'Refusée par la famille', 'Mort-né', 'Décès néonatal'],
  },
  module4: {
    type_test_pcr: ['PCR à la naissance'],
    cotrimoxazole_actif: ['Non — à débuter'],
    statut: ['Indéterminé — à refaire', 'Enfant décédé', 'Enfant transféré'],
    date_arret_allaitement: ['20/11/2026'],
    date_naissance_enfant: ['12/10/2026'],
  },
};

export const modulesNouveautes = (): DefinitionModule[] => Object.keys(NOUVEAUTES).map((id) => moduleParId(id));

/**
 * Autant de choix que la plus longue liste de nouveautés du module : le choix n°i prend la i-ième nouveauté de
 * chaque champ (la dernière quand la liste est plus courte). Chaque nouveauté paraît au moins une fois.
 */
export function choixCouvrants(module: DefinitionModule): Record<string, string>[] {
  const parChamp = Object.entries(NOUVEAUTES[module.id] ?? {});
  const nombre = Math.max(...parChamp.map(([, valeurs]) => valeurs.length));
  return Array.from({ length: nombre }, (_, i) => Object.fromEntries(parChamp.map(([cle, valeurs]) => [cle, valeurs[Math.min(i, valeurs.length - 1)]])));
}

/** Fiche complète d'après le premier exemple du module, avec un jeu de choix. */
export function ficheAvec(module: DefinitionModule, choix: Record<string, string>, i: number): Record<string, unknown> {
  return {
    ...module.exemples[0],
    [module.champs[0].cle]: `${String(module.exemples[0][module.champs[0].cle])}-N${i}`,
    ...choix,
  };
}
