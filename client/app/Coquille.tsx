// Mise en page principale : bandeaux, en-tête, menus, barre latérale, zone principale, barre du bas, modales.
import type { ReactNode } from 'react';
import { BarreContextuelle } from './BarreContextuelle';
import { BarreInferieure } from './BarreInferieure';
import { BarreLaterale } from './BarreLaterale';
import type { ContexteCoquille } from './contexteCoquille';
import { DESTINATIONS } from '../coeur/socle/destinations';
import { Entete } from './Entete';
import { MenuPlus } from './MenuPlus';
import { MenuPrincipal } from './MenuPrincipal';
import { ModaleQuitter } from './ModaleQuitter';

export interface ProprietesCoquille extends ContexteCoquille {
  largeur: number;
  modeFormation: boolean;
  quitterFormation(): void;
  /** Bandeau de connexion du mode collaborateur, placé au-dessus de l'en-tête. */
  bandeauCollaborateur?: ReactNode;
  /** Autres couches modales du shell (conflits, phrase de sauvegarde). */
  couches?: ReactNode;
  children: ReactNode;
}

export function Coquille(props: ProprietesCoquille) {
  const { navigation, largeur, modeFormation, quitterFormation, bandeauCollaborateur, couches, children } = props;
  const destination = DESTINATIONS[navigation.etat.ecran];
  const barreInferieure = destination.afficherBarreInferieure && !(navigation.etat.ecran === 'module' && navigation.sousVue !== 'liste');
  const classes = ['kaloma-app', navigation.barreRepliee ? 'kaloma-barre-repliee' : '', barreInferieure ? 'avec-barre-inferieure' : ''].filter(Boolean).join(' ');
  return (
    <div className={classes}>
      {bandeauCollaborateur}
      {modeFormation && (
        <div className="kaloma-banner-formation kaloma-no-print" role="status">
          <span>Mode formation — Données fictives isolées</span>
          <button type="button" className="kaloma-btn" onClick={quitterFormation}>
            Revenir au mode opérationnel
          </button>
        </div>
      )}
      <Entete {...props} />
      {navigation.menuModulesOuvert && <MenuPrincipal {...props} />}
      {navigation.menuPlusOuvert && <MenuPlus {...props} />}
      <div className="kaloma-corps">
        {largeur >= 640 && !(largeur >= 1024 && navigation.barreRepliee) && <BarreLaterale {...props} largeur={largeur} />}
        <main className="kaloma-principal" id="kaloma-principal">
          {destination.afficherBarreContextuelle && <BarreContextuelle destination={destination} allerAccueil={() => navigation.allerA('accueil', true)} />}
          <div className="kaloma-contenu">{children}</div>
        </main>
      </div>
      {barreInferieure && <BarreInferieure {...props} />}
      {navigation.navigationEnAttente && <ModaleQuitter continuer={navigation.continuerSaisie} quitter={navigation.quitterSansEnregistrer} />}
      {couches}
    </div>
  );
}
