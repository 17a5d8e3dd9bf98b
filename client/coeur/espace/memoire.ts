import type { SensTri } from './liste/types';

export interface MemoireListe {
  recherche: string;
  filtreStatut: string;
  triColonne: string;
  triSens: SensTri;
  scrollY: number;
}

// Mémoire de liste par module, gardée le temps de la page (jamais dans le stockage).
const memoires = new Map<string, MemoireListe>();

export function lireMemoire(idModule: string): MemoireListe | undefined {
  return memoires.get(idModule);
}

export function ecrireMemoire(idModule: string, memoire: MemoireListe): void {
  memoires.set(idModule, memoire);
}
