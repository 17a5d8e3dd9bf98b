import type { DefinitionModule } from '../catalogue/types';
import { Icone } from '../icones/Icone';
import { Indicateurs } from './Indicateurs';
import { TableauFiches } from './TableauFiches';
import { champStatut } from '../catalogue';
import type { useListeModule } from './useListeModule';
import { TOUS, type Fiche } from './liste/types';
import type { EmplacementsDocuments } from './types';

interface Proprietes {
  module: DefinitionModule;
  liste: ReturnType<typeof useListeModule>;
  devise: string;
  droits: { peutEcrire: boolean; peutSupprimer: boolean };
  selection: ReadonlySet<string>;
  setSelection(s: ReadonlySet<string>): void;
  ouvrirNouveau(): void;
  ouvrirFiche(f: Fiche): void;
  ouvrirEdition(f: Fiche): void;
  supprimerSelection(): void;
  setMessage(message: string): void;
  documents?: EmplacementsDocuments;
}

export function VueListe(p: Proprietes) {
  const { module, liste, droits } = p;
  const statut = champStatut(module);
  const selectionVisible = p.selection.size > 0 ? liste.visibles.filter((f) => p.selection.has(String(f.id))) : [];

  return (
    <div className="kaloma-vue-liste" aria-busy={liste.enCours || liste.chargement}>
      <Indicateurs module={module} visibles={liste.visibles} devise={p.devise} sommes={liste.sommesIndicateurs} />

      <div className="kaloma-barre-liste kaloma-no-print">
        <input
          type="search"
          className="kaloma-input kaloma-recherche"
          placeholder="Rechercher…"
          aria-label={`Rechercher dans ${module.nom}`}
          value={liste.recherche}
          onChange={(e) => liste.setRecherche(e.target.value)}
        />
        {statut.options && statut.options.length > 0 && (
          <select
            className="kaloma-select kaloma-filtre"
            aria-label="Filtrer par statut"
            value={liste.filtreStatut}
            onChange={(e) => liste.setFiltreStatut(e.target.value)}
          >
            <option value={TOUS}>Tous</option>
            {statut.options.map((o) => (
              <option key={o} value={o}>
                {o}
              </option>
            ))}
          </select>
        )}
        {liste.annonceRecherche && (
          <span className="kaloma-muted kaloma-recherche-en-cours" role="status">
            Recherche…
          </span>
        )}
        {droits.peutEcrire && (
          <button
            type="button"
            className="kaloma-btn primaire kaloma-btn-icone"
            aria-label={`Ajouter ${module.objetCentral}`}
            title={`Ajouter ${module.objetCentral}`}
            onClick={p.ouvrirNouveau}
          >
            +
          </button>
        )}
      </div>

      {p.selection.size > 0 && (
        <div className="kaloma-barre-selection kaloma-no-print">
          {droits.peutSupprimer && (
            <button type="button" className="kaloma-btn destructif" onClick={p.supprimerSelection}>
              <Icone nom="corbeille" taille={18} /> Supprimer ({p.selection.size})
            </button>
          )}
          {p.documents?.selection?.({ module, selection: selectionVisible, setMessage: p.setMessage })}
        </div>
      )}

      {liste.chargement ? (
        <p className="kaloma-muted kaloma-etat-liste">Chargement des données locales...</p>
      ) : liste.visibles.length === 0 ? (
        <div className="kaloma-card kaloma-etat-liste">
          {liste.fiches.length === 0 ? (
            <>
              <p>Aucun élément enregistré dans {module.nom}.</p>
              {droits.peutEcrire && (
                <button type="button" className="kaloma-btn primaire" onClick={p.ouvrirNouveau}>
                  Créer le premier élément
                </button>
              )}
            </>
          ) : (
            <>
              <p>Aucun résultat ne correspond à votre recherche ou à vos filtres.</p>
              <button
                type="button"
                className="kaloma-btn"
                onClick={() => {
                  liste.setRecherche('');
                  liste.setFiltreStatut(TOUS);
                }}
              >
                Effacer les filtres
              </button>
            </>
          )}
        </div>
      ) : (
        <>
          {p.documents?.barreTableau?.()}
          <TableauFiches
            module={module}
            visibles={liste.visibles}
            devise={p.devise}
            peutEcrire={droits.peutEcrire}
            selection={p.selection}
            setSelection={p.setSelection}
            tri={liste.tri}
            setTri={liste.setTri}
            ouvrirFiche={p.ouvrirFiche}
            ouvrirEdition={p.ouvrirEdition}
            reglageCellule={p.documents?.reglageCellule}
            alignement={p.documents?.alignement}
            scrollInitial={liste.scrollY.current}
          />
        </>
      )}
    </div>
  );
}
