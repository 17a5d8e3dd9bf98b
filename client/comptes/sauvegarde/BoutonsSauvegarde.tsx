import { useRef, useState } from 'react';
import type { Structure } from '../../coeur/structure';
import { DialogueSauvegarde } from './DialogueSauvegarde';
import { exporterSauvegarde, restaurerSauvegarde } from './sauvegarde';

export interface ProprietesBoutonsSauvegarde {
  structure: Structure;
  /** `identifiant` du compte connecté, ou « proprietaire ». */
  utilisateur: string;
  afficherMessage(message: string): void;
  /** Après une restauration : l'identité restaurée (posée sur les défauts) quand la sauvegarde en portait une. */
  surRestauree(structure: Structure | undefined): void;
}

// Le fichier choisi est gardé tel quel : son texte n'est lu qu'à la restauration, puis relâché aussitôt.
type Etat = { mode: 'ferme' } | { mode: 'export' } | { mode: 'import'; fichier: Blob };

/** « Exporter sauvegarde AES-256-GCM » et « Restaurer sauvegarde », avec leur dialogue. */
export function BoutonsSauvegarde({ structure, utilisateur, afficherMessage, surRestauree }: ProprietesBoutonsSauvegarde) {
  const [etat, setEtat] = useState<Etat>({ mode: 'ferme' });
  const choix = useRef<HTMLInputElement>(null);

  const valider = async (phrase: string, suivi: Parameters<typeof exporterSauvegarde>[0]['suivi'], compact: boolean): Promise<string | null> => {
    if (etat.mode === 'export') {
      const r = await exporterSauvegarde({ phrase, structure, suivi, compact });
      if (!r.fini) return r.erreur;
      setEtat({ mode: 'ferme' });
      afficherMessage(r.message);
      return null;
    }
    if (etat.mode !== 'import') return null;
    const r = await restaurerSauvegarde({ texte: etat.fichier, phrase, utilisateur, suivi });
    if (!r.fini) return r.erreur;
    setEtat({ mode: 'ferme' });
    surRestauree(r.structure);
    afficherMessage(r.message);
    return null;
  };

  return (
    <>
      <button type="button" className="kaloma-btn primaire" onClick={() => setEtat({ mode: 'export' })}>
        Exporter sauvegarde AES-256-GCM
      </button>
      <button type="button" className="kaloma-btn" onClick={() => choix.current?.click()}>
        Restaurer sauvegarde
      </button>
      <input
        ref={choix}
        type="file"
        accept="application/json,.json"
        className="kaloma-sr-only"
        tabIndex={-1}
        aria-label="Fichier de sauvegarde à restaurer"
        onChange={(e) => {
          const fichier = e.target.files?.[0];
          // Remis à zéro : le même fichier peut être choisi de nouveau.
          e.target.value = '';
          if (fichier) setEtat({ mode: 'import', fichier });
        }}
      />
      {etat.mode !== 'ferme' && <DialogueSauvegarde key={etat.mode} mode={etat.mode} annuler={() => setEtat({ mode: 'ferme' })} valider={valider} />}
    </>
  );
}
