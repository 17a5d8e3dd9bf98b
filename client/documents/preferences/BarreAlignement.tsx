import type { AlignementH, AlignementV, Densite } from '../pdf/types';
import {
  INFOBULLE_BOUTON_ALIGNEMENT,
  libelleBoutonAlignement,
  texteCible,
  type EtatAlignement,
  type MembreAlignement,
  type Portee,
} from './useAlignementTableau';
import './preferences.css';

interface Segment<T extends string> {
  valeur: T;
  libelle: string;
}

const PORTEES: Segment<Portee>[] = [
  { valeur: 'cellule', libelle: 'Cellule' },
  { valeur: 'colonne', libelle: 'Colonne' },
];
const HORIZONTAL: Segment<AlignementH>[] = [
  { valeur: 'left', libelle: 'Gauche' },
  { valeur: 'center', libelle: 'Centré' },
  { valeur: 'right', libelle: 'Droite' },
];
const VERTICAL: Segment<AlignementV>[] = [
  { valeur: 'top', libelle: 'Haut' },
  { valeur: 'middle', libelle: 'Milieu' },
  { valeur: 'bottom', libelle: 'Bas' },
];
const MARGES: Segment<Densite>[] = [
  { valeur: 'compact', libelle: 'Compact' },
  { valeur: 'normal', libelle: 'Normal' },
  { valeur: 'confort', libelle: 'Confort' },
];

function Groupe<T extends string>(props: {
  titre: string;
  segments: Segment<T>[];
  actif: T;
  desactive?: boolean;
  onChoix: (v: T) => void;
}) {
  return (
    <div className="kaloma-groupe-alignement" role="group" aria-label={props.titre}>
      <span aria-hidden="true">{props.titre}</span>
      <div className="kaloma-segments">
        {props.segments.map((s) => (
          <button
            key={s.valeur}
            type="button"
            className={s.valeur === props.actif ? 'actif' : undefined}
            aria-pressed={s.valeur === props.actif}
            disabled={props.desactive}
            onClick={() => props.onChoix(s.valeur)}
          >
            {s.libelle}
          </button>
        ))}
      </div>
    </div>
  );
}

/** Le bouton « Alignement » des outils de la liste. */
export function BoutonAlignement({ etat, onBasculer }: { etat: EtatAlignement; onBasculer: () => void }) {
  return (
    <button
      type="button"
      className={etat.actif ? 'kaloma-btn primaire' : 'kaloma-btn'}
      aria-pressed={etat.actif}
      title={INFOBULLE_BOUTON_ALIGNEMENT}
      onClick={onBasculer}
    >
      {libelleBoutonAlignement(etat.nombreReglages)}
    </button>
  );
}

export function BarreAlignement({ etat }: { etat: EtatAlignement }) {
  const sansCible = !etat.cible;
  const choisir = (membre: MembreAlignement) => (v: string) => etat.choisir(membre, v as never);
  return (
    <div className="kaloma-barre-alignement kaloma-no-print" role="toolbar" aria-label="Alignement et espacement des cellules du tableau">
      <span className="kaloma-cible-alignement" aria-live="polite">
        {texteCible(etat.cible)}
      </span>
      <Groupe titre="Portée" segments={PORTEES} actif={etat.portee} onChoix={etat.choisirPortee} />
      <Groupe titre="Horizontal" segments={HORIZONTAL} actif={etat.valeursActives.h} desactive={sansCible} onChoix={choisir('h')} />
      <Groupe titre="Vertical" segments={VERTICAL} actif={etat.valeursActives.v} desactive={sansCible} onChoix={choisir('v')} />
      <Groupe titre="Marges" segments={MARGES} actif={etat.valeursActives.pad} onChoix={choisir('pad')} />
      <button type="button" className="kaloma-btn" onClick={etat.reinitialiser}>
        Réinitialiser
      </button>
    </div>
  );
}
