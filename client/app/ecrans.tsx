// Table unique destination → écran. L'accueil et l'espace des modules se branchent ici.
// Les écrans rarement ouverts sont chargés à la demande (lazy) pour garder le premier script léger.
import { lazy, Suspense, type ReactNode } from 'react';
import type { ProprietesAccueil, ProprietesEcranSecondaire, ProprietesEspaceModule, ProprietesFormation, ProprietesParametres } from '../coeur/socle/contratsEcrans';
import type { Ecran } from '../coeur/socle/destinations';
import { sectionExportDistrict } from '../documents/suivi/sectionExportDistrict';

// Tableau de bord et espace des modules : seconds scripts, préchargés dès la fin du démarrage.
const chargerAccueil = () => import('../coeur/accueil/Accueil');
const chargerEspace = () => import('../documents/apercu/EspaceAvecDocuments');
const Accueil = lazy(() => chargerAccueil().then((m) => ({ default: m.Accueil })));
const EspaceModule = lazy(() => chargerEspace().then((m) => ({ default: m.EspaceAvecDocuments })));

/** Lance le chargement des écrans principaux sans attendre qu'on les ouvre. */
export function prechargerEcrans(): void {
  chargerAccueil().catch(() => undefined);
  chargerEspace().catch(() => undefined);
}

const EcranJournal = lazy(() => import('../documents/ecrans/EcranJournal').then((m) => ({ default: m.EcranJournal })));
const EcranAide = lazy(() => import('../documents/ecrans/EcranAide').then((m) => ({ default: m.EcranAide })));
const EcranEquipe = lazy(() => import('../comptes/equipe/EcranEquipe').then((m) => ({ default: m.EcranEquipe })));
const EcranRelances = lazy(() => import('../documents/suivi/EcranRelances').then((m) => ({ default: m.EcranRelances })));
const EcranRapport = lazy(() => import('../documents/suivi/EcranRapport').then((m) => ({ default: m.EcranRapport })));
const EcranFormation = lazy(() => import('../documents/formation/EcranFormation').then((m) => ({ default: m.EcranFormation })));
const EcranParametres = lazy(() => import('./EcranParametresBranche').then((m) => ({ default: m.EcranParametresBranche })));
const EcranAPropos = lazy(() => import('../documents/ecrans/EcranAPropos').then((m) => ({ default: m.EcranAPropos })));

export interface ProprietesEcrans {
  ecran: Ecran;
  accueil: ProprietesAccueil;
  espace: ProprietesEspaceModule;
  secondaire: ProprietesEcranSecondaire;
  /** Ouvre une fiche dans l'espace de son module (relances, rapport). */
  ouvrirFiche(moduleId: string, id: string): void;
  formation: ProprietesFormation;
  /** Ce que l'écran des paramètres reçoit en plus des propriétés communes. */
  parametres: Omit<ProprietesParametres, keyof ProprietesEcranSecondaire>;
}

export function EcranDestination(proprietes: ProprietesEcrans): ReactNode {
  return (
    <Suspense fallback={<p className="kaloma-muted">Chargement...</p>}>
      <Ecran {...proprietes} />
    </Suspense>
  );
}

function Ecran({ ecran, accueil, espace, secondaire, ouvrirFiche, formation, parametres }: ProprietesEcrans): ReactNode {
  switch (ecran) {
    case 'accueil':
      return <Accueil {...accueil} />;
    case 'module':
      return <EspaceModule {...espace} />;
    case 'journal':
      return <EcranJournal {...secondaire} />;
    case 'aide':
      return <EcranAide {...secondaire} />;
    case 'apropos':
      return <EcranAPropos />;
    case 'relances':
      return <EcranRelances {...secondaire} ouvrirFiche={ouvrirFiche} tablesCollaborateur={espace.tablesCollaborateur} />;
    case 'rapport':
      return <EcranRapport {...secondaire} ouvrirFiche={ouvrirFiche} tablesCollaborateur={espace.tablesCollaborateur} />;
    case 'equipe':
      return <EcranEquipe {...secondaire} />;
    case 'parametres':
      return (
        <EcranParametres
          {...secondaire}
          {...parametres}
          sectionsSupplementaires={[
            ...(parametres.sectionsSupplementaires ?? []),
            sectionExportDistrict(secondaire.compte?.identifiant || 'proprietaire', secondaire.permissions),
          ]}
        />
      );
    case 'formation':
      return <EcranFormation {...formation} />;
  }
}
