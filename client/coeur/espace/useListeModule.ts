import { useCallback, useEffect, useMemo, useRef, useState } from 'react';
import { champStatut } from '../catalogue';
import { listeTenue } from './donnees/listesTenues';
import { texteErreur } from './donnees/ecriture';
import { MoteurListe } from './liste/moteur';
import { preparerFichesChargees } from './liste/listeVisible';
import { TOUS, type Fiche, type SensTri } from './liste/types';
import { natureTri } from './liste/natureTri';
import { ecrireMemoire, lireMemoire } from './memoire';
import type { ContexteModule } from './types';


/** Au-delà, « Recherche… » s'affiche pendant qu'une réponse se calcule. */
export const DELAI_ANNONCE_RECHERCHE_MS = 150;

/** État de la liste d'un module : chargement, recherche, filtre, tri, mémoire par module (monté une fois par module et par espace). */
export function useListeModule(ctx: ContexteModule, surErreur: (message: string) => void) {
  const { module } = ctx;
  const collaborateur = ctx.collaborateur && !ctx.formation ? ctx.collaborateur : undefined;
  // Mode collaborateur : les tables reçues du maître, dans un moteur propre à l'écran. Sinon la liste tenue de la table.
  const estCollaborateur = collaborateur !== undefined;
  const moteurCollaborateur = useMemo(() => (estCollaborateur ? new MoteurListe() : null), [estCollaborateur]);
  const tenue = useMemo(() => (estCollaborateur ? null : listeTenue(module.table, ctx.formation)), [estCollaborateur, module.table, ctx.formation]);
  const moteur = moteurCollaborateur ?? (tenue as NonNullable<typeof tenue>).moteur;
  const [version, setVersion] = useState(0);
  const [chargement, setChargement] = useState(() => !(tenue?.charge ?? false));
  const memoireInitiale = lireMemoire(module.id);
  const [recherche, setRecherche] = useState(memoireInitiale?.recherche ?? '');
  const [filtreStatut, setFiltreStatut] = useState(memoireInitiale?.filtreStatut ?? TOUS);
  const [tri, setTri] = useState<{ colonne: string; sens: SensTri } | null>(
    memoireInitiale ? (memoireInitiale.triColonne ? { colonne: memoireInitiale.triColonne, sens: memoireInitiale.triSens } : null) : { ...module.triDefaut },
  );
  const scrollY = useRef(memoireInitiale?.scrollY ?? 0);

  const erreurCourante = useRef(surErreur);
  erreurCourante.current = surErreur;

  // Liste tenue : premier chargement, puis chaque écriture validée redessine.
  useEffect(() => {
    if (!tenue) return;
    let actif = true;
    const arreter = tenue.suivre(() => actif && setVersion((v) => v + 1));
    tenue.pret.then(
      () => {
        if (!actif) return;
        setChargement(false);
        setVersion((v) => v + 1);
      },
      (e) => {
        if (!actif) return;
        erreurCourante.current(texteErreur(e));
        setChargement(false);
      },
    );
    return () => {
      actif = false;
      arreter();
    };
  }, [tenue]);

  // En mode collaborateur, la liste se recharge à chaque nouvelle copie des tables.
  const tablesRecues = collaborateur?.tables;
  useEffect(() => {
    if (!moteurCollaborateur || !tablesRecues) return;
    moteurCollaborateur.remplacer(preparerFichesChargees(tablesRecues[module.table] ?? [], false));
    setVersion((v) => v + 1);
    setChargement(false);
  }, [moteurCollaborateur, tablesRecues, module.table]);

  /** Les écritures arrivent d'elles-mêmes (annonce de la base) : attendre le premier chargement suffit. */
  const recharger = useCallback(async () => {
    await tenue?.pret.catch(() => undefined);
  }, [tenue]);

  // Les sommes des indicateurs sont faites par le moteur, dans le passage qui rend la liste.
  moteur.definirIndicateurs(module.indicateurs.map((i) => i.parFiche));

  const statut = champStatut(module);
  const calcul = useMemo(
    () =>
      moteur.calculer({
        recherche,
        filtreStatut,
        cleStatut: statut.cle,
        tri: tri ? { cle: tri.colonne, sens: tri.sens, nature: natureTri(module, tri.colonne) } : undefined,
      }),
    // `version` : le moteur a changé (chargement, écriture).
    [moteur, version, recherche, filtreStatut, tri, statut.cle, module],
  );
  // Réponse pas encore prête (recherche dans le travailleur, premier tri d'une colonne texte) : la liste affichée
  // reste la précédente, la saisie n'attend pas.
  const [reponse, setReponse] = useState<{ calcul: unknown; fiches: Fiche[] } | null>(null);
  const affichee = useRef<Fiche[]>([]);
  let visibles: Fiche[];
  let enCours = false;
  if (Array.isArray(calcul)) visibles = calcul;
  else if (reponse?.calcul === calcul) visibles = reponse.fiches;
  else {
    visibles = affichee.current;
    enCours = true;
  }
  affichee.current = visibles;
  useEffect(() => {
    if (Array.isArray(calcul)) return;
    let actif = true;
    calcul.then(
      (fiches) => actif && setReponse({ calcul, fiches }),
      (e) => actif && erreurCourante.current(texteErreur(e)),
    );
    return () => {
      actif = false;
    };
  }, [calcul]);
  const [annonceRecherche, setAnnonceRecherche] = useState(false);
  useEffect(() => {
    if (!enCours) {
      setAnnonceRecherche(false);
      return;
    }
    const minuterie = setTimeout(() => setAnnonceRecherche(true), DELAI_ANNONCE_RECHERCHE_MS);
    return () => clearTimeout(minuterie);
  }, [enCours]);

  const fiches = useMemo(() => moteur.toutes(), [moteur, version]);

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
    /** Sommes des indicateurs des fiches visibles, quand le moteur les a faites. */
    sommesIndicateurs: moteur.sommes(visibles),
    chargement,
    /** Une réponse se calcule encore (la liste affichée est la précédente). */
    enCours,
    /** La réponse tarde : « Recherche… » s'affiche. */
    annonceRecherche: annonceRecherche && enCours,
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
