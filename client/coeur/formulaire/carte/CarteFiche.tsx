import { couleurStatut, estMontantChamp, formaterMontant, presentationChamp } from '../../champs';
import { ouvrirWhatsApp } from '../../hote';
import type { DefinitionModule } from '../../catalogue/types';
import { Icone } from '../../icones/Icone';
import type { Fiche } from '../../espace/liste/types';
import type { EmplacementsDocuments } from '../../espace/types';
import { texteRecapitulatif } from './partage';
import '../saisie/formulaire.css';

interface Proprietes {
  module: DefinitionModule;
  fiche: Fiche;
  devise: string;
  nomOrganisme: string;
  droits: { peutEcrire: boolean; peutSupprimer: boolean };
  surSupprimer(): void;
  surModifier(): void;
  surMessage(message: string): void;
  documents?: EmplacementsDocuments;
}

const LONGUEUR_PLEINE = 26;
const texte = (v: unknown) => (v === undefined || v === null ? '' : String(v));

/** Fiche d'un enregistrement : titre, version, statut, une case par champ, actions. */
export function CarteFiche({ module, fiche, devise, nomOrganisme, droits, ...p }: Proprietes) {
  const premiereColonne = module.colonnes[0];
  const titre = texte(premiereColonne ? fiche[premiereColonne] : '') || texte(fiche.id).slice(0, 8);
  const statut = module.champs.find((c) => c.type === 'statut');
  const valeurStatut = statut ? texte(fiche[statut.cle]) : '';

  const partager = async () => {
    await ouvrirWhatsApp(texteRecapitulatif(module, fiche, nomOrganisme, devise));
    p.surMessage('WhatsApp ouvert avec le récapitulatif de la fiche.');
  };

  return (
    <article className="kaloma-card kaloma-carte-fiche">
      <header className="kaloma-carte-entete">
        <div>
          <h3>{`Fiche ${module.objetCentral} — ${titre}`}</h3>
          <p className="kaloma-muted">Version {texte(fiche.version_enregistrement)}</p>
        </div>
        {valeurStatut && <span className={`kaloma-badge ${couleurStatut(valeurStatut)}`.trim()}>{valeurStatut}</span>}
      </header>
      <dl className="kaloma-carte-grille">
        {module.champs.map((champ) => {
          const brute = fiche[champ.cle];
          const absente = brute === undefined || brute === null;
          let contenu: React.ReactNode;
          let affiche: string;
          if (estMontantChamp(champ.cle, champ.type)) {
            affiche = formaterMontant(absente || brute === '' ? 0 : brute, devise);
            contenu = affiche;
          } else if (absente) {
            affiche = '—';
            contenu = affiche;
          } else if (champ.type === 'statut') {
            affiche = texte(brute);
            contenu = affiche === '' ? '' : <span className={`kaloma-badge ${couleurStatut(affiche)}`.trim()}>{affiche}</span>;
          } else {
            affiche = texte(brute);
            contenu = affiche;
          }
          const pleine = champ.type === 'textarea' || affiche.length > LONGUEUR_PLEINE;
          return (
            <div key={champ.cle} className={`kaloma-carte-item${pleine ? ' pleine' : ''}`}>
              <dt>{presentationChamp(champ, devise).label}</dt>
              <dd>{contenu}</dd>
            </div>
          );
        })}
      </dl>
      <div className="kaloma-carte-actions kaloma-no-print">
        {droits.peutSupprimer && (
          <button type="button" className="kaloma-btn destructif" onClick={p.surSupprimer}>
            <Icone nom="corbeille" taille={18} /> Supprimer
          </button>
        )}
        {droits.peutEcrire && (
          <button type="button" className="kaloma-btn" onClick={p.surModifier}>
            <Icone nom="crayon" taille={18} /> Modifier
          </button>
        )}
        <button type="button" className="kaloma-btn" onClick={() => void partager()}>
          <Icone nom="partage" taille={18} /> WhatsApp
        </button>
        {p.documents?.actionsFiche?.({ module, fiche, setMessage: p.surMessage })}
      </div>
    </article>
  );
}
