import { motOrientation, orientationRecommandee } from '../pdf/geometrie';
import type { Orientation, TypeDocument } from '../pdf/types';
import './preferences.css';

export interface ProprietesSelecteurOrientation {
  valeur: Orientation;
  typeDocument: TypeDocument;
  onChange: (orientation: Orientation) => void;
  compact?: boolean;
}

const CHOIX: Orientation[] = ['portrait', 'landscape'];

export function SelecteurOrientation({ valeur, typeDocument, onChange, compact = false }: ProprietesSelecteurOrientation) {
  return (
    <div
      role="radiogroup"
      aria-label="Orientation du document A4 (impression et PDF)"
      className={compact ? 'kaloma-orientation compact' : 'kaloma-orientation'}
    >
      <span className="kaloma-orientation-libelle">Orientation :</span>
      {CHOIX.map((o) => (
        <button
          key={o}
          type="button"
          role="radio"
          aria-checked={valeur === o}
          className={valeur === o ? 'kaloma-btn primaire' : 'kaloma-btn'}
          onClick={() => onChange(o)}
        >
          {motOrientation(o)}
        </button>
      ))}
      {!compact && (
        <span className="kaloma-orientation-recommande">(Recommandé : {motOrientation(orientationRecommandee(typeDocument))})</span>
      )}
    </div>
  );
}
