import { useCallback, useEffect, useMemo, useRef, useState } from 'react';
import { estMontantChamp } from '../champs';
import { champStatut } from '../catalogue';
import type { DefinitionModule } from '../catalogue/types';
import { chargerFichesModule } from './donnees/source';
import { texteErreur } from './donnees/ecriture';
import { IndexRecherche } from './liste/recherche';
import { calculerListeVisible } from './liste/listeVisible';
import { TOUS, type Fiche, type NatureTri, type SensTri } from './liste/types';
import { ecrireMemoire, lireMemoire } from './memoire';
import type { ContexteModule } from './types';

export function natureTri(module: DefinitionModule, cle: string): NatureTri {
  const champ = module.champs.find((c) => c.cle === cle);
  if (!champ) return 'texte';
  if (estMontantChamp(champ.cle, champ.type) || champ.type === 'entier' || champ.type === 'decimal') return 'nombre';
  return champ.type === 'date' ? 'date' : 'texte';
}


/** État de la liste d'un module : chargement, recherche, filtre, tri, mémoire par module (monté une fois par module et par espace). */
export function useListeModule(ctx: ContexteModule, surErreur: (message: string) => void) {
  const { module } = ctx;
  const [index] = useState(() => new IndexRecherche());
  const [fiches, setFiches] = useState<Fiche[]>([]);
  const [chargement, setChargement] = useState(true);
  const memoireInitiale = lireMemoire(module.id);
  const [recherche, setRecherche] = useState(memoireInitiale?.recherche ?? '');
  const [filtreStatut, setFiltreStatut] = useState(memoireInitiale?.filtreStatut ?? TOUS);
  const [tri, setTri] = useState<{ colonne: string; sens: SensTri } | null>(
    memoireInitiale ? (memoireInitiale.triColonne ? { colonne: memoireInitiale.triColonne, sens: memoireInitiale.triSens } : null) : { ...module.triDefaut },
  );
  const scrollY = useRef(memoireInitiale?.scrollY ?? 0);
  const numeroChargement = useRef(0);

  const ctxCourant = useRef(ctx);
  ctxCourant.current = ctx;
  const erreurCourante = useRef(surErreur);
  erreurCourante.current = surErreur;

  const recharger = useCallback(async () => {
    const numero = ++numeroChargement.current;
    try {
      const chargees = await chargerFichesModule(ctxCourant.current);
      if (numero !== numeroChargement.current) return;
      index.garderSeulement(chargees);
      setFiches(chargees);
    } catch (e) {
      if (numero === numeroChargement.current) erreurCourante.current(texteErreur(e));
    } finally {
      if (numero === numeroChargement.current) setChargement(false);
    }
  }, [index]);

  // En mode collaborateur, la liste se recharge à chaque nouvelle copie des tables.
  const tablesRecues = ctx.collaborateur?.tables;
  useEffect(() => {
    void recharger();
  }, [recharger, tablesRecues]);

  const statut = champStatut(module);
  const visibles = useMemo(
    () =>
      calculerListeVisible(
        fiches,
        {
          recherche,
          filtreStatut,
          cleStatut: statut.cle,
          tri: tri ? { cle: tri.colonne, sens: tri.sens, nature: natureTri(module, tri.colonne) } : undefined,
        },
        index,
      ),
    [fiches, recherche, filtreStatut, tri, statut.cle, module, index],
  );

  const memoriser = useCallback(() => {
    ecrireMemoire(module.id, {
      recherche,
      filtreStatut,
      triColonne: tri?.colonne ?? '',
      triSens: tri?.sens ?? 'asc',
      scrollY: scrollY.current,
    });
  }, [module.id, recherche, filtreStatut, tri]);

  // Chaque changement de recherche, de filtre ou de tri est écrit dans la mémoire du module.
  useEffect(() => {
    memoriser();
  }, [memoriser]);

  return {
    fiches,
    visibles,
    chargement,
    recherche,
    setRecherche,
    filtreStatut,
    setFiltreStatut,
    tri,
    setTri,
    scrollY,
    memoriser,
    recharger,
  };
}
