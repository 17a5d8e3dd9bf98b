// Une icône du dossier « icones » : image décorative, cachée aux technologies d'assistance.
export type NomIcone =
  | 'accueil' | 'aide' | 'ajouter' | 'alerte' | 'annuler' | 'apercu' | 'archive' | 'balance' | 'banque' | 'billet'
  | 'bouton-plus' | 'cadenas' | 'calendrier' | 'camion' | 'carte' | 'categorie' | 'certificat' | 'check'
  | 'chevron-bas' | 'chevron-droite' | 'chevron-gauche' | 'cle' | 'client' | 'cloche' | 'code-qr' | 'colis'
  | 'compte' | 'copier' | 'corbeille' | 'crayon' | 'dashboard' | 'deconnexion' | 'diplome' | 'document' | 'dossier'
  | 'entrepot' | 'equipe' | 'exporter' | 'facture' | 'fermer' | 'filtre' | 'formation' | 'horloge' | 'importer'
  | 'imprimer' | 'info' | 'inventaire' | 'journal' | 'liste' | 'menu' | 'mode-clair' | 'mode-sombre' | 'paiement'
  | 'parametres' | 'partage' | 'recherche';

export interface ProprietesIcone {
  /** Nom de l'icône ; un nom venu des données (catalogue) est accepté tel quel. */
  nom: NomIcone | (string & {});
  taille?: number;
  className?: string;
}

export function Icone({ nom, taille = 20, className }: ProprietesIcone) {
  return (
    <img
      src={`./icones/${nom}.svg`}
      width={taille}
      height={taille}
      alt=""
      aria-hidden="true"
      draggable={false}
      className={className ? `kaloma-icone ${className}` : 'kaloma-icone'}
    />
  );
}
