import type { DefinitionModule } from '../catalogue/types';
import { OutilsListe } from './OutilsListe';
import { seulementExemples } from './liste/listeVisible';
import type { Fiche } from './liste/types';
import type { ContexteModule, EmplacementsDocuments, SousVue } from './types';

interface Proprietes {
  module: DefinitionModule;
  sousVue: SousVue;
  edition: boolean;
  visibles: readonly Fiche[];
  fiches: readonly Fiche[];
  peutEcrire: boolean;
  message: string;
  fermerMessage(): void;
  quitterSousVue(): void;
  outilsOuverts: boolean;
  setOutilsOuverts(ouverts: boolean): void;
  ctx: ContexteModule;
  setMessage(message: string): void;
  apresImport(): Promise<void>;
  documents?: EmplacementsDocuments;
}

export function compteur(visibles: readonly Fiche[], peutEcrire: boolean): string {
  const n = visibles.length;
  let texte = `${n} ${n > 1 ? 'éléments' : 'élément'}`;
  if (seulementExemples(visibles)) texte += ' (exemples)';
  if (!peutEcrire) texte += ' · Lecture seule';
  return texte;
}

export function EnTeteEspace(p: Proprietes) {
  const { module, sousVue } = p;
  const titreContextuel =
    sousVue === 'formulaire'
      ? `${p.edition ? 'Modifier' : 'Nouveau'} · ${module.objetCentral}`
      : `Fiche · ${module.objetCentral}`;
  return (
    <>
      {sousVue !== 'liste' && (
        <div className="kaloma-espace-contexte kaloma-no-print">
          <button type="button" className="kaloma-btn" onClick={p.quitterSousVue}>
            Retour
          </button>
          <span className="kaloma-espace-contexte-titre">{titreContextuel}</span>
          <button type="button" className="kaloma-btn" onClick={p.quitterSousVue}>
            {sousVue === 'formulaire' ? 'Annuler' : 'Fermer'}
          </button>
        </div>
      )}
      <header className="kaloma-espace-entete">
        <div className="kaloma-espace-titre">
          <h2>{module.nom}</h2>
          <p className="kaloma-muted kaloma-espace-compteur">{compteur(p.visibles, p.peutEcrire)}</p>
        </div>
        {sousVue !== 'liste' && (
          <button type="button" className="kaloma-btn kaloma-hide-phone kaloma-no-print" onClick={p.quitterSousVue}>
            Retour à la liste
          </button>
        )}
        {sousVue === 'liste' && (
          <OutilsListe
            ctx={p.ctx}
            visibles={p.visibles}
            fiches={p.fiches}
            peutEcrire={p.peutEcrire}
            ouverts={p.outilsOuverts}
            setOuverts={p.setOutilsOuverts}
            setMessage={p.setMessage}
            apresImport={p.apresImport}
            documents={p.documents}
          />
        )}
      </header>
      {p.message && (
        <div className="kaloma-alert-info kaloma-espace-message kaloma-no-print" role="status">
          <span>{p.message}</span>
          <button type="button" className="kaloma-btn" aria-label="Fermer le message" onClick={p.fermerMessage}>
            Fermer
          </button>
        </div>
      )}
    </>
  );
}
