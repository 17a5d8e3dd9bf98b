import { validerDateFr } from './dates';
import {
  ANNEE_MAX_CALENDRIER,
  ANNEE_MIN_CALENDRIER,
  CLASSE_CALENDRIER,
  JOURS_SEMAINE,
  NOMS_MOIS,
  casesDuMois,
  type MoisAffiche,
} from './calendrier';

// Fenêtre du calendrier : navigation par mois, année et décennie, grille des jours, pied d'actions.

export interface ProprietesCalendrier {
  libelle: string;
  valeur: string;
  affiche: MoisAffiche;
  onAfficher: (affiche: MoisAffiche) => void;
  onChoisirJour: (jour: number) => void;
  onAujourdhui: () => void;
  onSysteme: () => void;
  onFermer: () => void;
}

const ANNEES = Array.from({ length: ANNEE_MAX_CALENDRIER - ANNEE_MIN_CALENDRIER + 1 }, (_, i) => ANNEE_MIN_CALENDRIER + i);

export function Calendrier({ libelle, valeur, affiche, onAfficher, onChoisirJour, onAujourdhui, onSysteme, onFermer }: ProprietesCalendrier) {
  const { annee, mois } = affiche;
  const iso = validerDateFr(valeur).iso;
  const jourActif = iso && Number(iso.slice(0, 4)) === annee && Number(iso.slice(5, 7)) === mois ? Number(iso.slice(8, 10)) : 0;

  return (
    <div className={CLASSE_CALENDRIER} role="dialog" aria-label={`Calendrier ${libelle}`}>
      <div className="kaloma-calendrier-entete">
        <button
          type="button"
          className="kaloma-btn"
          title="Reculer de 10 ans"
          onClick={() => onAfficher({ annee: Math.max(ANNEE_MIN_CALENDRIER, annee - 10), mois })}
        >
          -10a
        </button>
        <select
          className="kaloma-select"
          aria-label="Mois"
          value={mois}
          onChange={(e) => onAfficher({ annee, mois: Number(e.target.value) })}
        >
          {NOMS_MOIS.map((nom, i) => (
            <option key={nom} value={i + 1}>
              {nom}
            </option>
          ))}
        </select>
        <select
          className="kaloma-select"
          aria-label="Année"
          value={annee}
          onChange={(e) => onAfficher({ annee: Number(e.target.value), mois })}
        >
          {ANNEES.map((a) => (
            <option key={a} value={a}>
              {a}
            </option>
          ))}
        </select>
        <button
          type="button"
          className="kaloma-btn"
          title="Avancer de 10 ans"
          onClick={() => onAfficher({ annee: Math.min(ANNEE_MAX_CALENDRIER, annee + 10), mois })}
        >
          +10a
        </button>
      </div>
      <div className="kaloma-calendrier-grille">
        {JOURS_SEMAINE.map((j) => (
          <span key={j} className="kaloma-calendrier-semaine">
            {j}
          </span>
        ))}
        {casesDuMois(affiche).map((jour, i) =>
          jour === null ? (
            <span key={`vide-${i}`} />
          ) : (
            <button
              key={jour}
              type="button"
              className={jour === jourActif ? 'kaloma-calendrier-jour actif' : 'kaloma-calendrier-jour'}
              aria-current={jour === jourActif ? 'date' : undefined}
              onClick={() => onChoisirJour(jour)}
            >
              {jour}
            </button>
          ),
        )}
      </div>
      <div className="kaloma-calendrier-pied">
        <button type="button" className="kaloma-btn" onClick={onAujourdhui}>
          Aujourd'hui
        </button>
        <button type="button" className="kaloma-btn" title="Sélecteur système" onClick={onSysteme}>
          Système
        </button>
        <button type="button" className="kaloma-btn" onClick={onFermer}>
          Fermer
        </button>
      </div>
    </div>
  );
}
