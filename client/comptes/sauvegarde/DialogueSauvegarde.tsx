import { useState } from 'react';
import { longueurPhrase, LONGUEUR_MIN_PHRASE } from './chiffrement';
import { TEXTES_ETAPES, type EtapeSauvegarde } from './sauvegarde';
import './sauvegarde.css';

export type ModeSauvegarde = 'export' | 'import';

export const MESSAGE_PHRASE_COURTE = 'La phrase secrète doit contenir au moins 6 caractères.';

/** Refus avant tout travail : texte d'erreur, ou vide quand la phrase convient. */
export function erreurPhrase(phrase: string): string {
  return longueurPhrase(phrase) < LONGUEUR_MIN_PHRASE ? MESSAGE_PHRASE_COURTE : '';
}

interface Proprietes {
  mode: ModeSauvegarde;
  annuler(): void;
  /** Le travail ; rend l'erreur à afficher (le dialogue reste ouvert) ou null (le dialogue se ferme). */
  valider(phrase: string, suivi: (etape: EtapeSauvegarde) => void, compact: boolean): Promise<string | null>;
}

export function DialogueSauvegarde({ mode, annuler, valider }: Proprietes) {
  const [phrase, setPhrase] = useState('');
  const [erreur, setErreur] = useState('');
  const [avancement, setAvancement] = useState('');
  // Le format d'origine reste celui par défaut : d'autres outils du site peuvent l'attendre.
  const [compact, setCompact] = useState(false);
  const enCours = avancement !== '';
  const titre = mode === 'export' ? 'Exporter une sauvegarde chiffrée' : 'Restaurer une sauvegarde chiffrée';

  const soumettre = async () => {
    const refus = erreurPhrase(phrase);
    if (refus) {
      setErreur(refus);
      return;
    }
    setErreur('');
    setAvancement('Préparation…');
    const resultat = await valider(phrase, (etape) => setAvancement(TEXTES_ETAPES[etape]), compact);
    setAvancement('');
    if (resultat !== null) setErreur(resultat);
  };

  return (
    <div className="kaloma-modal-backdrop">
      <form
        className="kaloma-modal-sheet kaloma-dialogue kaloma-sauvegarde-dialogue"
        role="dialog"
        aria-modal="true"
        aria-labelledby="titre-sauvegarde"
        aria-busy={enCours}
        onSubmit={(e) => {
          e.preventDefault();
          if (!enCours) void soumettre();
        }}
      >
        <h3 id="titre-sauvegarde">{titre}</h3>
        <p className="kaloma-muted">Chiffrement local AES-256-GCM (PBKDF2 600 000 itérations). Conservez soigneusement cette phrase secrète.</p>
        <div className="kaloma-champ">
          <label className="kaloma-label" htmlFor="phrase-sauvegarde">
            Phrase secrète *
          </label>
          <input
            id="phrase-sauvegarde"
            className="kaloma-input"
            type="password"
            autoComplete="off"
            placeholder="6 caractères minimum"
            value={phrase}
            disabled={enCours}
            autoFocus
            onChange={(e) => {
              setPhrase(e.target.value);
              setErreur('');
            }}
          />
        </div>
        {mode === 'export' && (
          <label className="kaloma-sauvegarde-compact">
            <input type="checkbox" checked={compact} disabled={enCours} onChange={(e) => setCompact(e.target.checked)} />
            Fichier compact (recommandé)
          </label>
        )}
        {erreur && (
          <p className="kaloma-erreur" role="alert">
            {erreur}
          </p>
        )}
        {enCours && (
          <p className="kaloma-sauvegarde-avancement" role="status">
            {avancement}
          </p>
        )}
        <div className="kaloma-modal-actions">
          <button type="button" className="kaloma-btn" onClick={annuler} disabled={enCours}>
            Annuler
          </button>
          <button type="submit" className="kaloma-btn primaire" disabled={enCours}>
            {mode === 'export' ? 'Chiffrer et enregistrer' : 'Déchiffrer et restaurer'}
          </button>
        </div>
      </form>
    </div>
  );
}
