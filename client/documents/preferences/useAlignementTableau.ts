import { useCallback, useMemo, useState, type CSSProperties } from 'react';
import type { DefinitionModule, TypeChamp } from '../../coeur/catalogue/types';
import type { AlignementListe, CibleAlignement } from '../../coeur/espace/alignementListe';
import { resoudreAlignement, type AlignementResolu } from '../pdf/alignement';
import { PADDING_CSS } from '../pdf/geometrie';
import type { AlignementCellule, Densite } from '../pdf/types';
import {
  cleCellule,
  compterReglages,
  definirCellule,
  definirColonne,
  definirDensite,
  enregistrerReglagesTableau,
  LIGNE_ENTETE,
  lireReglagesTableau,
  reinitialiserReglagesTableau,
  type ReglagesTableau,
} from './reglagesTableau';

export type Portee = 'cellule' | 'colonne';

export { INFOBULLE_ENTETE_ALIGNER, INFOBULLE_ENTETE_TRIER, type CibleAlignement } from '../../coeur/espace/alignementListe';

export type MembreAlignement = keyof AlignementCellule;

export interface EtatAlignement extends AlignementListe {
  reglages: ReglagesTableau;
  actif: boolean;
  cible: CibleAlignement | null;
  portee: Portee;
  nombreReglages: number;
  valeursActives: AlignementResolu;
  basculer(premiere?: CibleAlignement | null): void;
  /** Un clic : vrai quand la barre l'a pris (sinon un clic d'en-tête trie la liste). */
  cliquer(cible: CibleAlignement): boolean;
  doubleCliquer(cible: CibleAlignement): void;
  choisirPortee(portee: Portee): void;
  choisir<M extends MembreAlignement>(membre: M, valeur: NonNullable<AlignementCellule[M]>): void;
  reinitialiser(): void;
  /** Style d'une cellule de la liste à l'écran (en-tête : idLigne = LIGNE_ENTETE). */
  styleCellule(idLigne: string, cle: string): CSSProperties;
  estCiblee(idLigne: string, cle: string): boolean;
}

export const INFOBULLE_BOUTON_ALIGNEMENT = "Ajuster l'alignement horizontal, vertical et les marges de chaque cellule du tableau";

export function libelleBoutonAlignement(nombre: number): string {
  return nombre > 0 ? `Alignement (${nombre})` : 'Alignement';
}

export function texteCible(cible: CibleAlignement | null): string {
  if (!cible) return 'Cliquez sur une cellule du tableau';
  return cible.entete ? `En-tête · ${cible.libelleColonne}` : `Ligne ${cible.position} · ${cible.libelleColonne}`;
}

/** Applique un choix de la barre : la logique pure, testable sans écran. */
export function appliquerChoix(
  reglages: ReglagesTableau,
  cible: CibleAlignement | null,
  portee: Portee,
  membre: MembreAlignement,
  valeur: string,
): ReglagesTableau | null {
  if (!cible) return membre === 'pad' ? definirDensite(reglages, valeur as Densite) : null;
  const membres = { [membre]: valeur } as AlignementCellule;
  if (portee === 'colonne') return definirColonne(reglages, cible.cle, membres);
  return definirCellule(reglages, cleCellule(cible.entete ? LIGNE_ENTETE : cible.idLigne, cible.cle), membres);
}

/**
 * État de la barre d'alignement d'une liste de module. `cleVisite` change quand le module
 * ou le mode formation change : les réglages sont relus et la cible effacée ; l'interrupteur et la portée restent.
 */
export function useAlignementTableau(module: DefinitionModule, cleVisite: string = module.id): EtatAlignement {
  const [visite, setVisite] = useState(cleVisite);
  const [reglages, setReglages] = useState<ReglagesTableau>(() => lireReglagesTableau(module.id));
  const [actif, setActif] = useState(false);
  const [cible, setCible] = useState<CibleAlignement | null>(null);
  const [portee, setPortee] = useState<Portee>('cellule');
  if (visite !== cleVisite) {
    setVisite(cleVisite);
    setReglages(lireReglagesTableau(module.id));
    setCible(null);
  }

  const typeDe = useCallback(
    (cle: string): TypeChamp => module.champs.find((c) => c.cle === cle)?.type ?? 'texte',
    [module],
  );

  const stocker = useCallback((r: ReglagesTableau | null) => {
    if (r) setReglages(enregistrerReglagesTableau(module.id, r));
  }, [module.id]);

  return useMemo<EtatAlignement>(() => {
    const valeursActives: AlignementResolu = cible
      ? resoudreAlignement(reglages, cible.entete ? LIGNE_ENTETE : cible.idLigne, cible.cle, typeDe(cible.cle))
      : { h: 'left', v: 'middle', pad: reglages.densiteGlobale };
    return {
      reglages,
      actif,
      cible,
      portee,
      nombreReglages: compterReglages(reglages),
      valeursActives,
      basculer(premiere) {
        const suivant = !actif;
        setActif(suivant);
        if (suivant && !cible && premiere) {
          setCible(premiere);
          setPortee('cellule');
        }
      },
      cliquer(c) {
        if (!actif) return false;
        setCible(c);
        setPortee(c.entete ? 'colonne' : 'cellule');
        return true;
      },
      doubleCliquer(c) {
        setActif(true);
        setCible(c);
        setPortee(c.entete ? 'colonne' : 'cellule');
      },
      choisirPortee: setPortee,
      choisir(membre, valeur) {
        stocker(appliquerChoix(reglages, cible, portee, membre, valeur));
      },
      reinitialiser() {
        setReglages(reinitialiserReglagesTableau(module.id));
      },
      styleCellule(idLigne, cle) {
        const a = resoudreAlignement(reglages, idLigne, cle, typeDe(cle));
        return { textAlign: a.h, verticalAlign: a.v, padding: PADDING_CSS[a.pad] };
      },
      estCiblee(idLigne, cle) {
        return actif && !!cible && !cible.entete && cible.idLigne === idLigne && cible.cle === cle;
      },
    };
  }, [reglages, actif, cible, portee, typeDe, stocker, module.id]);
}
