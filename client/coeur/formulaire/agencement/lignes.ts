import { profilLargeur } from './profil';
import { repartirPourcentages } from './pourcentages';
import type { ChampAgencable, EntreeAgencement, ProfilLargeur } from './types';

interface Case {
  cle: string;
  profil: ProfilLargeur;
  poids: number;
}

const MAX_PAR_LIGNE = 4;
const somme = (ligne: Case[]) => ligne.reduce((s, c) => s + c.poids, 0);
const estPleine = (ligne: Case[]) => ligne.length === 1 && ligne[0].profil === 'pleine_largeur';

function remplirLignes(cases: Case[]): Case[][] {
  const lignes: Case[][] = [];
  let courante: Case[] = [];
  const fermer = () => {
    if (courante.length > 0) lignes.push(courante);
    courante = [];
  };
  for (const c of cases) {
    if (c.profil === 'pleine_largeur') {
      fermer();
      lignes.push([c]);
      continue;
    }
    if (courante.length > 0 && (somme(courante) + c.poids > 100 || courante.length >= MAX_PAR_LIGNE)) fermer();
    courante.push(c);
  }
  fermer();
  return lignes;
}

/** Un champ étroit seul sur sa ligne remonte, ou fait descendre un voisin pour ne pas rester isolé. */
function reequilibrer(lignes: Case[][]): void {
  let i = 1;
  while (i < lignes.length) {
    const ligne = lignes[i];
    const precedente = lignes[i - 1];
    if (ligne.length === 1 && ligne[0].poids <= 30 && !estPleine(precedente)) {
      if (precedente.length < MAX_PAR_LIGNE && somme(precedente) + ligne[0].poids <= 115) {
        precedente.push(ligne[0]);
        lignes.splice(i, 1);
        continue;
      }
      if (precedente.length >= 2) ligne.unshift(precedente.pop() as Case);
    }
    i++;
  }
}

/** Lignes du formulaire de bureau : au plus quatre champs par ligne, largeurs en pourcentages. */
export function agencementFormulaire(champs: readonly ChampAgencable[]): Record<string, EntreeAgencement> {
  const cases = champs.map((champ) => {
    const { profil, poidsBase } = profilLargeur(champ);
    return { cle: champ.cle, profil, poids: poidsBase };
  });
  const lignes = remplirLignes(cases);
  reequilibrer(lignes);
  const resultat: Record<string, EntreeAgencement> = {};
  lignes.forEach((ligne, ligneIndex) => {
    const pourcentages = repartirPourcentages(ligne.map((c) => c.poids));
    ligne.forEach((c, k) => {
      resultat[c.cle] = { cle: c.cle, profil: c.profil, poidsBase: c.poids, ligneIndex, pourcentage: pourcentages[k] };
    });
  });
  return resultat;
}
