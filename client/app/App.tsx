// Racine du client : démarrage, choix de l'écran, session, thème et mise en page.
import { lazy, Suspense, useCallback, useEffect, useMemo, useRef, useState } from 'react';
import { catalogue, moduleParId } from '../coeur/catalogue';
import { CLE_SESSION_UID } from '../coeur/stockage/clesStockage';
import type { Structure } from '../coeur/structure';
import { texteErreur } from '../coeur/hote/detection';
import type { Compte } from '../coeur/droits/compte';
import { EcranVerrouillage } from '../comptes/EcranVerrouillage';
import { permissionsDuRole } from '../coeur/droits/roles';
import { useVeille } from '../comptes/useVeille';
import { appliquerTheme, lireTheme, themeInverse, type Theme } from '../documents/apparence/theme';
import { appliquerAffichageFormulaires, lireAffichageFormulaires } from '../documents/apparence/affichageFormulaires';
import { APP } from '../coeur/socle/constantes';
import { Coquille } from './Coquille';
import type { ContexteCoquille } from './contexteCoquille';
import type { DonneesDemarrage } from './demarrage';
import { EcranDestination, prechargerEcrans } from './ecrans';
import { EnteteSimple } from './Entete';
import { ecrireStockage, retirerStockage } from '../coeur/socle/stockageWeb';
import { useDisposition } from './useDisposition';
import { useModeCollaborateur } from './useModeCollaborateur';
import { EcranConnexionCollaborateur } from '../comptes/collaborateur/EcranConnexionCollaborateur';
import { BandeauCollaborateur } from '../comptes/collaborateur/BandeauCollaborateur';
import { useNavigation } from './useNavigation';
import { useConflits } from './useConflits';
import { CoucheConflits } from '../comptes/synchronisation/CoucheConflits';
import { useEtatPartage } from './useEtatPartage';
import { useFicheDemandee } from './useFicheDemandee';
import { useModeFormation } from './useModeFormation';
import { useSauvegardeAuto } from './useSauvegardeAuto';
import { RelanceEnregistrement } from './RelanceEnregistrement';
import { definirCompteDocuments, nomDossierApp } from '../coeur/hote';
import '../documents/style/kaloma.css';
import './shell.css';

export const RAISON_VERROU_MANUEL = 'Session verrouillée manuellement.';

// La base (Dexie) et ce qui la lit arrivent par un second script, chargé dès le départ en parallèle du premier rendu.
const moduleDemarrage = import('./demarrage');
const chargerDemarrage = () => moduleDemarrage;
const RappelSauvegarde = lazy(() => import('../comptes/sauvegarde/RappelSauvegarde').then((m) => ({ default: m.RappelSauvegarde })));
const SauvegardeAvantQuitter = lazy(() => import('../comptes/sauvegarde/RappelSauvegarde').then((m) => ({ default: m.SauvegardeAvantQuitter })));
const EcranInitialisation = lazy(() => import('../comptes/EcranInitialisation').then((m) => ({ default: m.EcranInitialisation })));

export function App() {
  const [donnees, setDonnees] = useState<DonneesDemarrage | null>(null);
  const [erreurDemarrage, setErreurDemarrage] = useState('');
  const [comptes, setComptes] = useState<Compte[]>([]);
  const [compteProprietaire, setCompte] = useState<Compte | null>(null);
  let compte = compteProprietaire;
  const [verrouille, setVerrouille] = useState(false);
  const [raison, setRaison] = useState('');
  const [structureLocale, setStructure] = useState<Structure | null>(null);
  let structure = structureLocale;
  const [comptages, setComptages] = useState<Record<string, number>>({});
  const [theme, setTheme] = useState<Theme>(() => lireTheme());
  const derniereActivite = useRef(Date.now());
  const { telephone, largeur } = useDisposition();
  const conflits = useConflits();

  const modeCollaborateur = donnees?.sonde.collaborateur ?? false;
  const collab = useModeCollaborateur(modeCollaborateur, derniereActivite, conflits.ajouterConflits);
  // En mode collaborateur, compte et structure sont ceux que le maître a servis.
  if (modeCollaborateur) {
    compte = collab.etat.compte;
    structure = collab.etat.structure ?? structure;
  }
  const permissions = useMemo(() => permissionsDuRole(compte?.role), [compte]);

  const recompter = useCallback(() => {
    chargerDemarrage()
      .then((m) => m.compterFiches())
      .then(setComptages)
      .catch(() => undefined);
  }, []);

  const rechargerComptes = useCallback(() => {
    chargerDemarrage()
      .then((m) => m.lireComptes())
      .then(setComptes, () => undefined);
  }, []);
  const { partage, initialiser: initialiserPartage } = useEtatPartage({
    structure,
    definirStructure: setStructure,
    modeCollaborateur,
    recompter,
    definirComptages: setComptages,
    rechargerComptes,
  });

  const navigation = useNavigation({
    permissions,
    modeCollaborateur,
    surArrivee: (ecran) => {
      if (ecran === 'accueil') recompter();
      if (ecran === 'equipe') chargerDemarrage().then((m) => m.lireComptes()).then(setComptes, () => undefined);
    },
    fermerCoucheShell: () => conflits.reporter(),
  });
  const ficheDemandee = useFicheDemandee(navigation);
  const { modeFormation, pratiquer, quitterFormation } = useModeFormation(navigation);

  useEffect(() => {
    appliquerTheme(lireTheme());
    chargerDemarrage()
      .then((m) => m.demarrer())
      .then((d) => {
        prechargerEcrans();
        setComptes(d.comptes);
        setCompte(d.compteCourant);
        setVerrouille(d.verrouille);
        setRaison(d.raisonVerrou);
        setStructure(d.structure);
        setComptages(d.comptages);
        initialiserPartage(d.invitations, d.etatServeur);
        setDonnees(d);
      })
      .catch((e) => setErreurDemarrage(`Erreur au démarrage : ${texteErreur(e)}`));
  }, []);

  // Thème et affichage des formulaires suivent le compte courant (et le profil pour l'affichage).
  useEffect(() => {
    if (!compte) return;
    const t = lireTheme(compte.id);
    appliquerTheme(t, compte.id);
    setTheme(t);
  }, [compte]);

  // Le dossier des documents choisi dans Paramètres vaut pour le compte ouvert.
  useEffect(() => {
    void definirCompteDocuments(modeCollaborateur ? null : compte?.id, nomDossierApp());
  }, [compte, modeCollaborateur]);

  useEffect(() => {
    appliquerAffichageFormulaires(lireAffichageFormulaires(compte?.id, telephone), compte?.id, telephone);
  }, [compte, telephone]);

  const basculerTheme = useCallback(() => {
    setTheme((avant) => {
      const suivant = themeInverse(avant);
      appliquerTheme(suivant, compte?.id);
      return suivant;
    });
  }, [compte]);

  const verrouiller = useCallback(
    (raisonVerrou: string) => {
      retirerStockage('session', CLE_SESSION_UID);
      setRaison(raisonVerrou);
      setVerrouille(true);
      navigation.fermerMenus();
    },
    [navigation.fermerMenus],
  );

  const ouvrirSession = useCallback(
    (c: Compte) => {
      ecrireStockage('session', CLE_SESSION_UID, c.id);
      derniereActivite.current = Date.now();
      setCompte(c);
      setVerrouille(false);
      setRaison('');
      navigation.revenirAccueil();
    },
    [navigation.revenirAccueil],
  );

  const sessionPoste = !!donnees && !modeCollaborateur && !!compte && !verrouille;
  useVeille(sessionPoste, derniereActivite, verrouiller);
  const avantQuitter = useSauvegardeAuto(sessionPoste, structure);

  if (erreurDemarrage) {
    return (
      <main className="kaloma-porte">
        <p className="kaloma-card kaloma-erreur" role="alert">
          {erreurDemarrage}
        </p>
      </main>
    );
  }
  if (!donnees || !structure || (modeCollaborateur && !collab.pret)) return <p className="kaloma-chargement">{`Chargement de ${APP.nom}...`}</p>;

  const enteteSimple = <EnteteSimple telephone={telephone} theme={theme} basculerTheme={basculerTheme} />;

  if (modeCollaborateur && !compte) {
    return (
      <>
        {enteteSimple}
        <EcranConnexionCollaborateur
          structureNom={donnees.sonde.info?.structure_nom}
          invite={donnees.sonde.codeInvitation}
          messageInitial={collab.etat.message}
          surConnecte={(jeton, c, s) => {
            derniereActivite.current = Date.now();
            navigation.revenirAccueil();
            void collab.session.ouvrir(jeton, c, s);
          }}
        />
      </>
    );
  }
  if (!compte) {
    return (
      <>
        {enteteSimple}
        <Suspense fallback={<p className="kaloma-chargement">{`Chargement de ${APP.nom}...`}</p>}>
          <EcranInitialisation
            surTermine={(c, s) => {
              setComptes([c]);
              setStructure(s);
              ouvrirSession(c);
            }}
          />
        </Suspense>
      </>
    );
  }
  if (verrouille && !modeCollaborateur) {
    return (
      <>
        {enteteSimple}
        <EcranVerrouillage comptes={comptes} raison={raison} surDeverrouille={ouvrirSession} />
      </>
    );
  }

  const contexte: ContexteCoquille = {
    navigation,
    telephone,
    permissions,
    modeCollaborateur,
    compte,
    theme,
    basculerTheme,
    verrouiller: modeCollaborateur ? collab.deconnecter : () => verrouiller(RAISON_VERROU_MANUEL),
  };
  const { etat } = navigation;
  return (
    <Coquille
      {...contexte}
      largeur={largeur}
      modeFormation={modeFormation}
      quitterFormation={quitterFormation}
      couches={
        <>
          <CoucheConflits
            liste={conflits.liste}
            retirer={conflits.retirer}
            reporter={conflits.reporter}
            contexte={{ utilisateur: compte.identifiant, recompter, ...(modeCollaborateur ? { wifi: collab.session.passageConflit } : {}) }}
          />
          <RelanceEnregistrement />
          {avantQuitter.questionOuverte && (
            <Suspense fallback={null}>
              <SauvegardeAvantQuitter structure={structure} fermer={avantQuitter.fermerQuestion} />
            </Suspense>
          )}
        </>
      }
      bandeauCollaborateur={modeCollaborateur ? <BandeauCollaborateur etat={collab.etat} synchroniser={collab.synchroniser} deconnecter={collab.deconnecter} /> : undefined}
    >
      <EcranDestination
        ecran={etat.ecran}
        accueil={{
          structure,
          compte,
          permissions,
          modeCollaborateur,
          collaborateurEnLigne: modeCollaborateur && collab.etat.enLigne,
          ...(modeCollaborateur ? { tablesCollaborateur: collab.etat.tables } : {}),
          comptages: modeCollaborateur ? collab.comptages : comptages,
          recompter,
          ouvrirModule: navigation.ouvrirModule,
          allerA: navigation.allerA,
          telephone,
          ...(!modeCollaborateur && (compte.role === 'proprietaire' || compte.role === 'gestionnaire')
            ? {
                rappelSauvegarde: (
                  <Suspense fallback={null}>
                    <RappelSauvegarde structure={structure} />
                  </Suspense>
                ),
              }
            : {}),
        }}
        espace={{
          module: moduleParId(etat.moduleId),
          identifiant: compte.identifiant,
          role: compte.role,
          devise: structure.devise,
          structure,
          modeFormation,
          entree: navigation.entreeModule,
          ...(modeCollaborateur ? { tablesCollaborateur: collab.etat.tables, soumettreChangement: collab.soumettre } : {}),
          surFormulaireModifie: navigation.signalerFormulaireModifie,
          surSousVue: navigation.signalerSousVue,
          surPratiquer: pratiquer,
          surDonneesModifiees: () => {
            recompter();
            void partage?.echangerMaintenant();
          },
          ficheDemandee: ficheDemandee.ficheDemandee,
          surFicheDemandeeOuverte: ficheDemandee.consommer,
        }}
        secondaire={{
          compte,
          permissions,
          structure,
          modeCollaborateur,
          telephone,
          ouvrirModule: navigation.ouvrirModule,
          allerA: navigation.allerA,
          recompter,
          conflits,
          partage: partage ?? undefined,
        }}
        ouvrirFiche={ficheDemandee.ouvrirFiche}
        formation={{ modules: catalogue, apprenant: compte.nom_complet || compte.identifiant, sEntrainer: pratiquer }}
        parametres={{ definirStructure: setStructure, declencherEchange: () => void partage?.echangerMaintenant() }}
      />
    </Coquille>
  );
}
