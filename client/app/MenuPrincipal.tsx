import { useEffect, useRef } from 'react';
import { catalogue } from '../coeur/catalogue';
import type { ContexteCoquille } from './contexteCoquille';
import { EntreeMenu } from './EntreeMenu';
import { destinationAutorisee } from './garde';

/** Menu des modules (téléphone et tablette), en quatre sections. */
export function MenuPrincipal({ navigation, permissions, modeCollaborateur, theme, basculerTheme, verrouiller }: ContexteCoquille) {
  const { etat, allerA, ouvrirModule } = navigation;
  const panneau = useRef<HTMLElement>(null);
  useEffect(() => {
    panneau.current?.querySelector<HTMLButtonElement>('button')?.focus();
  }, []);
  const autorise = (e: Parameters<typeof destinationAutorisee>[0]) => destinationAutorisee(e, permissions, modeCollaborateur);
  return (
    <>
      <div className="kaloma-voile" onClick={navigation.fermerMenus} aria-hidden="true" />
      <nav ref={panneau} className="kaloma-menu-principal kaloma-no-print" aria-label="Menu principal" onKeyDown={(e) => e.key === 'Escape' && navigation.fermerMenus()}>
        <h2 className="kaloma-menu-section">Navigation</h2>
        <EntreeMenu icone="accueil" libelle="Tableau de bord" actif={etat.ecran === 'accueil'} surClic={() => allerA('accueil', true)} />
        <h2 className="kaloma-menu-section">Modules métier</h2>
        {catalogue.map((m) => (
          <EntreeMenu key={m.id} icone={m.icone} libelle={m.nom} actif={etat.ecran === 'module' && etat.moduleId === m.id} surClic={() => ouvrirModule(m.id)} />
        ))}
        {autorise('relances') && <EntreeMenu icone="cloche" libelle="Relances du jour" actif={etat.ecran === 'relances'} surClic={() => allerA('relances')} />}
        {autorise('rapport') && <EntreeMenu icone="dashboard" libelle="Rapport PTME" actif={etat.ecran === 'rapport'} surClic={() => allerA('rapport')} />}
        <h2 className="kaloma-menu-section">Administration &amp; Outils</h2>
        {autorise('parametres') && <EntreeMenu icone="parametres" libelle="Paramètres" actif={etat.ecran === 'parametres'} surClic={() => allerA('parametres')} />}
        {autorise('equipe') && <EntreeMenu icone="equipe" libelle="Équipe & Wi-Fi" actif={etat.ecran === 'equipe'} surClic={() => allerA('equipe')} />}
        {autorise('journal') && <EntreeMenu icone="journal" libelle="Journal SHA-256" actif={etat.ecran === 'journal'} surClic={() => allerA('journal')} />}
        <EntreeMenu icone="formation" libelle="Formation" actif={etat.ecran === 'formation'} surClic={() => allerA('formation')} />
        <EntreeMenu icone="aide" libelle="Aide interactive" actif={etat.ecran === 'aide'} surClic={() => allerA('aide')} />
        <EntreeMenu icone="info" libelle="À propos" actif={etat.ecran === 'apropos'} surClic={() => allerA('apropos')} />
        <h2 className="kaloma-menu-section">Session &amp; Affichage</h2>
        <EntreeMenu icone={theme === 'sombre' ? 'mode-clair' : 'mode-sombre'} libelle={theme === 'sombre' ? 'Mode clair' : 'Mode sombre'} surClic={basculerTheme} />
        {modeCollaborateur ? (
          <EntreeMenu icone="deconnexion" libelle="Déconnexion Wi-Fi" surClic={verrouiller} />
        ) : (
          <EntreeMenu icone="cadenas" libelle="Verrouiller la session" surClic={verrouiller} />
        )}
      </nav>
    </>
  );
}
