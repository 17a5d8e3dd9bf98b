// Dialogue de conflit : toujours le premier conflit en attente, par-dessus n'importe quel écran.
import { useEffect, useRef, useState } from 'react';
import type { ConflitEnAttente } from '../../coeur/socle/conflits';
import { badgeSource, ligneModule, lignesConflit, titreConflits, versionAffichee } from './presentationConflit';
import type { ChoixConflit, ContexteResolution } from './resolution';
import './synchronisation.css';

export interface ProprietesDialogueConflit {
  conflits: readonly ConflitEnAttente[];
  contexte: ContexteResolution;
  /** Retire le conflit résolu (par identité : la liste a pu être vidée entre-temps). */
  retirer(conflit: ConflitEnAttente): void;
  /** « Reporter » : oublie toute la liste sans rien appliquer. */
  reporter(): void;
  /** Message de la résolution précédente, montré dans le dialogue tant qu'il reste des conflits. */
  message: string;
  surMessage(message: string): void;
}

export const TEXTE_CONFLIT =
  "Cette fiche a été modifiée en parallèle sur deux appareils. Comparez les champs ci-dessous et choisissez la version à conserver : aucune donnée n'est écrasée silencieusement.";

export function DialogueConflit({ conflits, contexte, retirer, reporter, message, surMessage }: ProprietesDialogueConflit) {
  const [enCours, setEnCours] = useState(false);
  const enCoursRef = useRef(false);
  const premierBouton = useRef<HTMLButtonElement>(null);
  const cadre = useRef<HTMLDivElement>(null);
  const conflit = conflits[0];
  useEffect(() => {
    premierBouton.current?.focus({ preventScroll: true });
    // La première différence est amenée dans le cadre du tableau, même quand elle est loin en bas.
    const ligne = cadre.current?.querySelector<HTMLElement>('tr[data-differe]');
    if (ligne && cadre.current) cadre.current.scrollTop = Math.max(0, ligne.offsetTop - cadre.current.clientHeight / 3);
  }, [conflit]);
  if (!conflit) return null;

  const choisir = async (choix: ChoixConflit) => {
    // Un conflit n'est résolu qu'une fois, même sur un double clic.
    if (enCoursRef.current) return;
    enCoursRef.current = true;
    setEnCours(true);
    // La base n'est pas dans le premier script : l'arbitrage arrive avec elle, à la demande.
    const r = await import('./resolution')
      .then((m) => m.resoudreConflit(conflit, choix, contexte))
      .catch((e: unknown) => ({ ok: false, message: `Erreur inattendue : ${e instanceof Error ? e.message : String(e)}` }));
    if (r.ok) retirer(conflit);
    if (r.message) surMessage(r.message);
    enCoursRef.current = false;
    setEnCours(false);
  };

  const lignes = lignesConflit(conflit);
  return (
    <div className="kaloma-modal-backdrop kaloma-conflit-fond">
      <div className="kaloma-modal-sheet kaloma-conflit" role="dialog" aria-modal="true" aria-labelledby="kaloma-conflit-titre">
        <h2 id="kaloma-conflit-titre">{titreConflits(conflits.length)}</h2>
        {message && (
          <div className="kaloma-alert-info" role="status">
            <span>{message}</span>
            <button type="button" className="kaloma-btn" onClick={() => surMessage('')}>
              Fermer
            </button>
          </div>
        )}
        <p className="kaloma-conflit-module">
          <span>{`${ligneModule(conflit)} · `}</span>
          <span className={`kaloma-badge ${conflit.source === 'wifi' ? 'rouge' : 'orange'}`}>{badgeSource(conflit)}</span>
        </p>
        <p>{TEXTE_CONFLIT}</p>
        <div ref={cadre} className="kaloma-table-cadre kaloma-conflit-cadre" tabIndex={0} role="region" aria-label="Comparaison des deux versions">
          <table className="kaloma-table kaloma-conflit-table">
            <thead>
              <tr>
                <th scope="col">Champ</th>
                <th scope="col">{`Ma version locale (v${versionAffichee(conflit.local)})`}</th>
                <th scope="col">{`Version distante / Maître (v${versionAffichee(conflit.distant)})`}</th>
              </tr>
            </thead>
            <tbody>
              {lignes.map((l) => (
                <tr key={l.cle} className={l.differe ? 'kaloma-conflit-differe' : undefined} data-differe={l.differe ? '1' : undefined}>
                  <th scope="row">{l.libelle}</th>
                  <td>{l.local}</td>
                  <td>{l.distant}</td>
                </tr>
              ))}
            </tbody>
          </table>
        </div>
        <div className="kaloma-modal-actions">
          <button ref={premierBouton} type="button" className="kaloma-btn primaire" disabled={enCours} onClick={() => void choisir('distant')}>
            Prendre la version distante
          </button>
          <button type="button" className="kaloma-btn" disabled={enCours} onClick={() => void choisir('local')}>
            Garder ma version locale
          </button>
          <button type="button" className="kaloma-btn" disabled={enCours} onClick={reporter}>
            Reporter
          </button>
        </div>
      </div>
    </div>
  );
}
