import { useLayoutEffect, useRef } from 'react';
import { Icone } from '../coeur/icones/Icone';
import { APP, VISUELS_APP } from '../coeur/socle/constantes';
import type { ContexteCoquille } from './contexteCoquille';
import { ajusterTitre, retirerAjustementTitre } from '../coeur/socle/disposition';
import { demanderRetour } from './evenementsRetour';
import { destinationAutorisee } from './garde';

/** Titre de l'application : ajusté pour tenir sur une ligne en profil téléphone. */
export function TitreApplication({ telephone }: { telephone: boolean }) {
  const titre = useRef<HTMLHeadingElement>(null);
  useLayoutEffect(() => {
    const element = titre.current;
    if (!element) return;
    if (!telephone) {
      retirerAjustementTitre(element);
      return;
    }
    const ajuster = () => ajusterTitre(element);
    ajuster();
    window.addEventListener('resize', ajuster);
    return () => window.removeEventListener('resize', ajuster);
  }, [telephone]);
  return (
    <h1 ref={titre} className="kaloma-entete-titre">
      {APP.nom}
    </h1>
  );
}

export function BoutonTheme({ theme, basculer }: { theme: ContexteCoquille['theme']; basculer(): void }) {
  return (
    <button type="button" className="kaloma-btn kaloma-btn-icone kaloma-hide-phone" aria-label="Changer de thème" title="Changer de thème" onClick={basculer}>
      <Icone nom={theme === 'sombre' ? 'mode-clair' : 'mode-sombre'} />
    </button>
  );
}

/** En-tête des écrans d'accès (mise en route, verrouillage, connexion collaborateur). */
export function EnteteSimple({ telephone, theme, basculerTheme }: { telephone: boolean; theme: ContexteCoquille['theme']; basculerTheme(): void }) {
  return (
    <header className="kaloma-entete">
      <div className="kaloma-entete-gauche">
        <img className="kaloma-entete-icone" src={VISUELS_APP.icone} alt="" width={34} height={34} />
        <img className="kaloma-entete-marque kaloma-desktop-only" src={VISUELS_APP.logo} alt="KALOMA" height={26} />
        <TitreApplication telephone={telephone} />
      </div>
      <div className="kaloma-entete-droite">
        <BoutonTheme theme={theme} basculer={basculerTheme} />
      </div>
    </header>
  );
}

export function Entete({ navigation, telephone, permissions, modeCollaborateur, compte, theme, basculerTheme, verrouiller }: ContexteCoquille) {
  const ecran = navigation.etat.ecran;
  const identifiant = compte?.identifiant ?? '';
  return (
    <header className="kaloma-entete kaloma-no-print">
      <div className="kaloma-entete-gauche">
        {ecran !== 'accueil' && (
          <button type="button" className="kaloma-btn kaloma-btn-icone kaloma-tablet-only" aria-label="Retour" title="Retour" onClick={demanderRetour}>
            <Icone nom="chevron-gauche" />
          </button>
        )}
        <button
          type="button"
          className={`kaloma-btn kaloma-mobile-tablet-only kaloma-entete-modules${navigation.menuModulesOuvert ? ' actif' : ''}`}
          aria-label="Modules — Menu principal"
          aria-expanded={navigation.menuModulesOuvert}
          onClick={navigation.basculerMenuModules}
        >
          <Icone nom="menu" />
          <span>Modules</span>
        </button>
        <button type="button" className="kaloma-btn kaloma-desktop-only" aria-expanded={!navigation.barreRepliee} onClick={navigation.basculerBarre}>
          <Icone nom="menu" />
          {navigation.barreRepliee ? 'Afficher menu' : 'Masquer menu'}
        </button>
        <img className="kaloma-entete-icone" src={VISUELS_APP.icone} alt="" width={34} height={34} />
        <img className="kaloma-entete-marque kaloma-desktop-only" src={VISUELS_APP.logo} alt="KALOMA" height={26} />
        <TitreApplication telephone={telephone} />
      </div>
      <div className="kaloma-entete-droite">
        <BoutonTheme theme={theme} basculer={basculerTheme} />
        {destinationAutorisee('parametres', permissions, modeCollaborateur) && (
          <button
            type="button"
            className={`kaloma-btn kaloma-btn-icone kaloma-hide-phone${ecran === 'parametres' ? ' actif' : ''}`}
            aria-label="Paramètres"
            title="Paramètres"
            onClick={() => navigation.allerA('parametres')}
          >
            <Icone nom="parametres" />
          </button>
        )}
        {modeCollaborateur ? (
          <button type="button" className="kaloma-btn kaloma-btn-icone" aria-label="Déconnecter la session Wi-Fi" title={`Déconnexion (${identifiant})`} onClick={verrouiller}>
            <Icone nom="deconnexion" />
          </button>
        ) : (
          <button type="button" className="kaloma-btn kaloma-btn-icone" aria-label="Verrouiller la session" title={`Verrouiller (${identifiant})`} onClick={verrouiller}>
            <Icone nom="cadenas" />
          </button>
        )}
      </div>
    </header>
  );
}
