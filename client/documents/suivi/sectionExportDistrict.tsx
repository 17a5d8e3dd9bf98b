import { lazy, Suspense } from 'react';
import type { Permissions } from '../../coeur/droits/roles';
import type { SectionParametres } from '../../coeur/socle/contratsEcrans';

const CarteReglagesDhis2 = lazy(() => import('./CarteReglagesDhis2').then((m) => ({ default: m.CarteReglagesDhis2 })));

/** Carte « Export district (DHIS2) » de l'écran des paramètres, chargée seulement quand l'écran s'ouvre. */
export function sectionExportDistrict(utilisateur: string, permissions: Permissions): SectionParametres {
  return {
    id: 'parametres-export-district',
    onglet: 'District',
    rendre: (afficherMessage) => (
      <Suspense fallback={<p className="kaloma-muted">Chargement...</p>}>
        <CarteReglagesDhis2 utilisateur={utilisateur} peutGererParametres={permissions.peutGererParametres} afficherMessage={afficherMessage} />
      </Suspense>
    ),
  };
}
