// État de navigation du shell : destination, pile, sous-vue, menus, gardes et gestion du retour.
import { useCallback, useEffect, useRef, useState } from 'react';
import { catalogue } from '../coeur/catalogue';
import type { Permissions } from '../coeur/droits/roles';
import type { Ecran } from '../coeur/socle/destinations';
import type { SousVue } from '../coeur/socle/contratsEcrans';
import { destinationAutorisee } from './garde';
import { allerVers, depiler, ouvrirModule as ouvrirModulePur, type EtatNavigation } from './navigation';
import { calendrierOuvert, EVENEMENT_RETOUR, EVENEMENT_RETOUR_CALENDRIER, proposerRetourModule } from './evenementsRetour';

export interface OptionsNavigation {
  permissions: Permissions;
  modeCollaborateur: boolean;
  /** Rafraîchissement propre à la destination atteinte (comptages de l'accueil, comptes de l'équipe…). */
  surArrivee(ecran: Ecran): void;
  /** Couches du shell fermées par le retour avant les menus (phrase de sauvegarde, conflits) ; vrai si l'une l'a été. */
  fermerCoucheShell(): boolean;
}

export interface Navigation {
  etat: EtatNavigation;
  sousVue: SousVue;
  titreSousVue: string;
  /** Augmente à chaque ouverture d'un module, y compris celui qui est déjà affiché. */
  entreeModule: number;
  formulaireModifie: boolean;
  navigationEnAttente: boolean;
  menuModulesOuvert: boolean;
  menuPlusOuvert: boolean;
  barreRepliee: boolean;
  allerA(ecran: Ecran, reinitialiser?: boolean): void;
  ouvrirModule(moduleId: string): void;
  /** Va à l'accueil sans garde (déverrouillage, fin de mise en route). */
  revenirAccueil(): void;
  continuerSaisie(): void;
  quitterSansEnregistrer(): void;
  basculerMenuModules(): void;
  basculerMenuPlus(): void;
  fermerMenus(): void;
  basculerBarre(): void;
  signalerFormulaireModifie(modifie: boolean): void;
  signalerSousVue(sousVue: SousVue, titre: string): void;
}

function hautDePage(): void {
  try {
    window.scrollTo(0, 0);
  } catch {
    // Certains environnements n'implémentent pas le défilement.
  }
}

export function useNavigation(options: OptionsNavigation): Navigation {
  const [etat, setEtat] = useState<EtatNavigation>({ ecran: 'accueil', moduleId: catalogue[0].id, pile: [] });
  const [sousVue, setSousVue] = useState<SousVue>('liste');
  const [titreSousVue, setTitreSousVue] = useState('');
  const [entreeModule, setEntreeModule] = useState(0);
  const [formulaireModifie, setFormulaireModifie] = useState(false);
  const [enAttente, setEnAttente] = useState<(() => void) | null>(null);
  const [menuModulesOuvert, setMenuModules] = useState(false);
  const [menuPlusOuvert, setMenuPlus] = useState(false);
  const [barreRepliee, setBarreRepliee] = useState(false);

  // Références à jour pour les gestionnaires d'événements installés une seule fois.
  const ref = useRef({ etat, formulaireModifie, enAttente, menuModulesOuvert, menuPlusOuvert, options });
  ref.current = { etat, formulaireModifie, enAttente, menuModulesOuvert, menuPlusOuvert, options };

  const fermerMenus = useCallback(() => {
    setMenuModules(false);
    setMenuPlus(false);
  }, []);

  const changerEtat = useCallback((suivant: EtatNavigation) => {
    ref.current.etat = suivant;
    setEtat(suivant);
  }, []);

  /** Garde de navigation en attente : formulaire modifié dans un module → confirmation. */
  const garder = useCallback(
    (action: () => void) => {
      if (ref.current.etat.ecran === 'module' && ref.current.formulaireModifie) {
        fermerMenus();
        setEnAttente(() => action);
        return;
      }
      action();
    },
    [fermerMenus],
  );

  const arriver = useCallback(
    (suivant: EtatNavigation) => {
      changerEtat(suivant);
      setSousVue('liste');
      setFormulaireModifie(false);
      ref.current.formulaireModifie = false;
      fermerMenus();
      hautDePage();
      ref.current.options.surArrivee(suivant.ecran);
    },
    [changerEtat, fermerMenus],
  );

  const allerA = useCallback(
    (ecran: Ecran, reinitialiser = false) => {
      const { permissions, modeCollaborateur } = ref.current.options;
      if (!destinationAutorisee(ecran, permissions, modeCollaborateur)) return;
      garder(() => arriver(allerVers(ref.current.etat, ecran, reinitialiser)));
    },
    [garder, arriver],
  );

  const ouvrirModule = useCallback(
    (moduleId: string) => {
      garder(() => {
        changerEtat(ouvrirModulePur(ref.current.etat, moduleId));
        setEntreeModule((n) => n + 1);
        setSousVue('liste');
        setFormulaireModifie(false);
        ref.current.formulaireModifie = false;
        fermerMenus();
        hautDePage();
      });
    },
    [garder, changerEtat, fermerMenus],
  );

  const revenirAccueil = useCallback(() => {
    setEnAttente(null);
    arriver(allerVers(ref.current.etat, 'accueil'));
  }, [arriver]);

  const continuerSaisie = useCallback(() => setEnAttente(null), []);

  const quitterSansEnregistrer = useCallback(() => {
    const action = ref.current.enAttente;
    setEnAttente(null);
    setFormulaireModifie(false);
    ref.current.formulaireModifie = false;
    action?.();
  }, []);

  useEffect(() => {
    const surRetour = () => {
      const r = ref.current;
      if (calendrierOuvert()) {
        window.dispatchEvent(new Event(EVENEMENT_RETOUR_CALENDRIER));
        return;
      }
      if (r.enAttente) {
        setEnAttente(null);
        return;
      }
      if (r.options.fermerCoucheShell()) return;
      if (r.menuModulesOuvert || r.menuPlusOuvert) {
        setMenuModules(false);
        setMenuPlus(false);
        return;
      }
      if (proposerRetourModule()) return;
      const suivant = depiler(r.etat);
      if (!suivant) return;
      changerEtat(suivant);
      setSousVue('liste');
      setFormulaireModifie(false);
      r.formulaireModifie = false;
      if (suivant.ecran === 'accueil') r.options.surArrivee('accueil');
    };
    window.addEventListener(EVENEMENT_RETOUR, surRetour);
    return () => window.removeEventListener(EVENEMENT_RETOUR, surRetour);
  }, [changerEtat]);

  return {
    etat,
    sousVue,
    titreSousVue,
    entreeModule,
    formulaireModifie,
    navigationEnAttente: enAttente !== null,
    menuModulesOuvert,
    menuPlusOuvert,
    barreRepliee,
    allerA,
    ouvrirModule,
    revenirAccueil,
    continuerSaisie,
    quitterSansEnregistrer,
    basculerMenuModules: () => {
      setMenuPlus(false);
      setMenuModules((o) => !o);
    },
    basculerMenuPlus: () => {
      setMenuModules(false);
      setMenuPlus((o) => !o);
    },
    fermerMenus,
    basculerBarre: () => setBarreRepliee((r) => !r),
    signalerFormulaireModifie: useCallback((modifie: boolean) => {
      ref.current.formulaireModifie = modifie;
      setFormulaireModifie(modifie);
    }, []),
    signalerSousVue: useCallback((vue: SousVue, titre: string) => {
      setSousVue(vue);
      setTitreSousVue(titre);
    }, []),
  };
}
