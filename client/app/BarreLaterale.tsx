import { catalogue } from '../coeur/catalogue';
import type { ContexteCoquille } from './contexteCoquille';
import { EntreeMenu } from './EntreeMenu';
import { destinationAutorisee } from './garde';

/** Barre latérale (640 px et plus) : icônes et noms courts sur tablette, noms complets sur bureau. */
export function BarreLaterale({ navigation, permissions, modeCollaborateur, largeur }: ContexteCoquille & { largeur: number }) {
  const { etat, allerA, ouvrirModule } = navigation;
  const bureau = largeur >= 1024;
  return (
    <nav className="kaloma-barre-laterale kaloma-no-print" aria-label="Navigation principale">
      <EntreeMenu icone="accueil" libelle="Accueil" actif={etat.ecran === 'accueil'} surClic={() => allerA('accueil')} />
      {catalogue.map((m) => (
        <EntreeMenu
          key={m.id}
          icone={m.icone}
          libelle={bureau ? m.nom : m.nomCourt}
          infobulle={m.nom}
          actif={etat.ecran === 'module' && etat.moduleId === m.id}
          surClic={() => ouvrirModule(m.id)}
        />
      ))}
      {destinationAutorisee('relances', permissions, modeCollaborateur) && (
        <EntreeMenu icone="cloche" libelle="Relances" actif={etat.ecran === 'relances'} surClic={() => allerA('relances')} />
      )}
      {destinationAutorisee('rapport', permissions, modeCollaborateur) && (
        <EntreeMenu icone="dashboard" libelle={bureau ? 'Rapport PTME' : 'Rapport'} actif={etat.ecran === 'rapport'} surClic={() => allerA('rapport')} />
      )}
      {destinationAutorisee('equipe', permissions, modeCollaborateur) && (
        <EntreeMenu icone="equipe" libelle="Équipe" actif={etat.ecran === 'equipe'} surClic={() => allerA('equipe')} />
      )}
      {destinationAutorisee('journal', permissions, modeCollaborateur) && (
        <EntreeMenu icone="journal" libelle="Audit" actif={etat.ecran === 'journal'} surClic={() => allerA('journal')} />
      )}
      <EntreeMenu icone="formation" libelle="Formation" actif={etat.ecran === 'formation'} surClic={() => allerA('formation')} />
      <EntreeMenu icone="aide" libelle="Aide" actif={etat.ecran === 'aide'} surClic={() => allerA('aide')} />
      <EntreeMenu icone="info" libelle="À propos" actif={etat.ecran === 'apropos'} surClic={() => allerA('apropos')} />
    </nav>
  );
}
