// Table unique destination → écran. L'accueil et l'espace des modules se branchent ici.
// Les écrans rarement ouverts sont chargés à la demande (lazy) pour garder le premier script léger.
import { lazy, Suspense, type ReactNode } from 'react';
import { catalogue } from '../catalogue';
import { Icone } from '../../documents/style/Icone';
import { EcranTitre } from '../../documents/ecrans/EcranTitre';
import type { ProprietesAccueil, ProprietesEcranSecondaire, ProprietesEspaceModule } from './contratsEcrans';
import { DESTINATIONS, type Ecran } from './destinations';

const EcranJournal = lazy(() => import('../../documents/ecrans/EcranJournal').then((m) => ({ default: m.EcranJournal })));
const EcranAide = lazy(() => import('../../documents/ecrans/EcranAide').then((m) => ({ default: m.EcranAide })));
const EcranAPropos = lazy(() => import('../../documents/ecrans/EcranAPropos').then((m) => ({ default: m.EcranAPropos })));

export interface ProprietesEcrans {
  ecran: Ecran;
  accueil: ProprietesAccueil;
  espace: ProprietesEspaceModule;
  secondaire: ProprietesEcranSecondaire;
}

/** Tableau de bord provisoire : titre et accès aux modules. */
function AccueilProvisoire({ structure, comptages, ouvrirModule }: ProprietesAccueil) {
  return (
    <section className="kaloma-ecran">
      <h2>{`Tableau de bord — ${structure.nomOrganisme}`}</h2>
      <div className="kaloma-grille-acces">
        {catalogue.map((m) => (
          <button key={m.id} type="button" className="kaloma-btn kaloma-acces" onClick={() => ouvrirModule(m.id)}>
            <Icone nom={m.icone} />
            <span>{m.nom}</span>
            <span className="kaloma-badge gris">{comptages[m.id] ?? 0}</span>
          </button>
        ))}
      </div>
    </section>
  );
}

/** Espace de module provisoire : le nom du module. */
function ModuleProvisoire({ module }: ProprietesEspaceModule) {
  return (
    <section className="kaloma-ecran">
      <h2>{module.nom}</h2>
    </section>
  );
}

export function EcranDestination(proprietes: ProprietesEcrans): ReactNode {
  return (
    <Suspense fallback={<p className="kaloma-muted">Chargement...</p>}>
      <Ecran {...proprietes} />
    </Suspense>
  );
}

function Ecran({ ecran, accueil, espace, secondaire }: ProprietesEcrans): ReactNode {
  switch (ecran) {
    case 'accueil':
      return <AccueilProvisoire {...accueil} />;
    case 'module':
      return <ModuleProvisoire key={espace.module.id} {...espace} />;
    case 'journal':
      return <EcranJournal {...secondaire} />;
    case 'aide':
      return <EcranAide {...secondaire} />;
    case 'apropos':
      return <EcranAPropos />;
    case 'parametres':
    case 'equipe':
    case 'formation':
      return <EcranTitre titre={DESTINATIONS[ecran].titreDefaut} />;
  }
}
