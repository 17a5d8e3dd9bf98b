import { useEffect, useRef } from 'react';
import { catalogue } from '../coeur/catalogue';
import type { ContexteCoquille } from './contexteCoquille';
import { EntreeMenu } from './EntreeMenu';
import { destinationAutorisee } from './garde';

/** Menu « Plus » du téléphone : modules suivants, outils, affichage et session. */
export function MenuPlus({ navigation, permissions, modeCollaborateur, theme, basculerTheme, verrouiller }: ContexteCoquille) {
  const { etat, allerA, ouvrirModule } = navigation;
  const panneau = useRef<HTMLElement>(null);
  useEffect(() => {
    panneau.current?.querySelector<HTMLButtonElement>('button')?.focus();
  }, []);
  const autorise = (e: Parameters<typeof destinationAutorisee>[0]) => destinationAutorisee(e, permissions, modeCollaborateur);
  return (
    <>
      <div className="kaloma-voile" onClick={navigation.fermerMenus} aria-hidden="true" />
      <nav ref={panneau} className="kaloma-menu-plus kaloma-no-print" aria-label="Menu Plus" onKeyDown={(e) => e.key === 'Escape' && navigation.fermerMenus()}>
        <h2 className="kaloma-menu-section">Autres modules</h2>
        {catalogue.slice(3).map((m) => (
          <EntreeMenu key={m.id} icone={m.icone} libelle={m.nom} actif={etat.ecran === 'module' && etat.moduleId === m.id} surClic={() => ouvrirModule(m.id)} />
        ))}
        <h2 className="kaloma-menu-section">Administration &amp; Outils</h2>
        <EntreeMenu icone="accueil" libelle="Tableau de bord" actif={etat.ecran === 'accueil'} surClic={() => allerA('accueil', true)} />
        {autorise('relances') && <EntreeMenu icone="cloche" libelle="Relances" actif={etat.ecran === 'relances'} surClic={() => allerA('relances')} />}
        {autorise('rapport') && <EntreeMenu icone="dashboard" libelle="Rapport PTME" actif={etat.ecran === 'rapport'} surClic={() => allerA('rapport')} />}
        {autorise('parametres') && <EntreeMenu icone="parametres" libelle="Paramètres" actif={etat.ecran === 'parametres'} surClic={() => allerA('parametres')} />}
        {autorise('equipe') && <EntreeMenu icone="equipe" libelle="Équipe & Wi-Fi" actif={etat.ecran === 'equipe'} surClic={() => allerA('equipe')} />}
        {autorise('journal') && <EntreeMenu icone="journal" libelle="Audit SHA-256" actif={etat.ecran === 'journal'} surClic={() => allerA('journal')} />}
        <EntreeMenu icone="formation" libelle="Formation" actif={etat.ecran === 'formation'} surClic={() => allerA('formation')} />
        <EntreeMenu icone="aide" libelle="Aide" actif={etat.ecran === 'aide'} surClic={() => allerA('aide')} />
        <EntreeMenu icone="info" libelle="À propos" actif={etat.ecran === 'apropos'} surClic={() => allerA('apropos')} />
        <h2 className="kaloma-menu-section">Affichage &amp; Session</h2>
        <EntreeMenu icone={theme === 'sombre' ? 'mode-clair' : 'mode-sombre'} libelle={theme === 'sombre' ? 'Mode clair' : 'Mode sombre'} surClic={basculerTheme} />
        {modeCollaborateur ? (
          <EntreeMenu icone="deconnexion" libelle="Déconnexion Wi-Fi" surClic={verrouiller} />
        ) : (
          <EntreeMenu icone="cadenas" libelle="Verrouiller" surClic={verrouiller} />
        )}
      </nav>
    </>
  );
}
