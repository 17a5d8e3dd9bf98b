// Boutons d'export et d'import des paquets de synchronisation, en bas de la carte inférieure de l'écran équipe.
import { useRef, useState } from 'react';
import type { Compte } from '../../coeur/droits/compte';
import type { Permissions } from '../../coeur/droits/roles';
import type { ContratConflits } from '../../coeur/socle/conflits';
import './synchronisation.css';

export interface ProprietesBoutonsPaquetSync {
  compte: Compte | null;
  permissions: Permissions;
  modeCollaborateur: boolean;
  conflits?: ContratConflits;
  recompter(): void;
  /** Ligne de message de l'écran qui monte les boutons. */
  surMessage(message: string): void;
}

// Le code des échanges (base, encodage) n'est chargé qu'au premier clic.
const chargerEchange = () => import('./echange');

export function BoutonsPaquetSync({ compte, permissions, modeCollaborateur, conflits, recompter, surMessage }: ProprietesBoutonsPaquetSync) {
  const [occupe, setOccupe] = useState(false);
  const choix = useRef<HTMLInputElement>(null);
  if (modeCollaborateur || !permissions.peutGererEquipe) return null;

  const executer = async (travail: () => Promise<string>) => {
    setOccupe(true);
    try {
      surMessage(await travail());
    } catch (e) {
      surMessage(`Erreur inattendue : ${e instanceof Error ? e.message : String(e)}`);
    } finally {
      setOccupe(false);
    }
  };

  const importer = (fichier: File | undefined) => {
    // Remis à zéro après chaque choix : le même fichier peut être choisi de nouveau.
    if (choix.current) choix.current.value = '';
    if (!fichier) return;
    void executer(async () =>
      (await chargerEchange()).importerPaquetSync(fichier, {
        utilisateur: compte?.identifiant ?? 'proprietaire',
        ajouterConflits: (liste) => conflits?.ajouterConflits(liste),
        recompter,
        progression: surMessage,
      }),
    );
  };

  return (
    <div className="kaloma-paquets-sync">
      <button type="button" className="kaloma-btn" disabled={occupe} onClick={() => void executer(async () => (await chargerEchange()).exporterPaquetSync())}>
        Exporter paquet sync (.json)
      </button>
      <button type="button" className="kaloma-btn" disabled={occupe} onClick={() => choix.current?.click()}>
        Importer paquet sync (.json)
      </button>
      <input
        ref={choix}
        type="file"
        accept="application/json"
        hidden
        aria-label="Fichier de synchronisation (.json)"
        onChange={(e) => importer(e.target.files?.[0])}
      />
    </div>
  );
}
