import { useCallback, useEffect, useId, useRef, useState, type ChangeEvent } from 'react';
import { Icone } from '../icones/Icone';
import { Calendrier } from './Calendrier';
import { EVENEMENT_FERMER_CALENDRIER, dateDuJour, moisInitial, type MoisAffiche } from './calendrier';
import {
  MESSAGE_DATE_OBLIGATOIRE,
  aujourdhuiFr,
  isoVersFr,
  masquerDateSaisie,
  selectionSegmentDate,
  validerDateFr,
  validerDateSaisie,
} from './dates';
import './ChampDate.css';

// Champ date : saisie masquée JJ/MM/AAAA, calendrier en surimpression et sélecteur du système.

export interface ProprietesChampDate {
  libelle: string;
  valeur: string;
  onChange: (valeur: string) => void;
  obligatoire?: boolean;
  /** Erreur transmise par le formulaire, montrée quand le champ n'a pas la sienne. */
  erreur?: string;
  /** Prévient le formulaire quand l'erreur propre du champ change. */
  onErreurChange?: (erreur: string) => void;
  /** Date improbable signalée sous le champ (sans bloquer), quand aucune erreur n'est montrée. */
  avertissement?: string;
  id?: string;
  desactive?: boolean;
}

const DELAI_DOUBLE_TAPE_MS = 320;

export function ChampDate(p: ProprietesChampDate) {
  const { libelle, valeur, onChange, obligatoire = false, erreur, onErreurChange, id, desactive } = p;
  const idAuto = useId();
  const idSaisie = id ?? `date-${idAuto}`;
  const [erreurPropre, setErreurPropre] = useState('');
  const [affiche, setAffiche] = useState<MoisAffiche | null>(null);
  const racine = useRef<HTMLDivElement>(null);
  const saisie = useRef<HTMLInputElement>(null);
  const natif = useRef<HTMLInputElement>(null);
  const dernierTape = useRef(0);
  const ouvert = affiche !== null;

  const definirErreur = (e: string) => {
    setErreurPropre(e);
    onErreurChange?.(e);
  };
  const fermer = useCallback(() => setAffiche(null), []);
  const appliquer = (texte: string) => {
    onChange(texte);
    definirErreur(validerDateFr(texte).erreur ?? '');
    fermer();
  };

  useEffect(() => {
    if (!ouvert) return;
    const surTouche = (e: KeyboardEvent) => {
      if (e.key !== 'Escape') return;
      // L'Échap ferme le calendrier et ne va pas plus loin (pas de fermeture du formulaire).
      e.preventDefault();
      e.stopImmediatePropagation();
      fermer();
    };
    const surPression = (e: PointerEvent) => {
      if (racine.current && !racine.current.contains(e.target as Node)) fermer();
    };
    window.addEventListener('keydown', surTouche, true);
    document.addEventListener('pointerdown', surPression, true);
    window.addEventListener(EVENEMENT_FERMER_CALENDRIER, fermer);
    return () => {
      window.removeEventListener('keydown', surTouche, true);
      document.removeEventListener('pointerdown', surPression, true);
      window.removeEventListener(EVENEMENT_FERMER_CALENDRIER, fermer);
    };
  }, [ouvert, fermer]);

  const surSaisie = (e: ChangeEvent<HTMLInputElement>) => {
    const masque = masquerDateSaisie(e.target.value);
    onChange(masque);
    definirErreur(validerDateSaisie(masque, obligatoire).erreur ?? '');
  };

  const surSortie = () => {
    if (valeur.trim() === '') definirErreur(obligatoire ? MESSAGE_DATE_OBLIGATOIRE : '');
    else definirErreur(validerDateFr(valeur).erreur ?? '');
  };

  const selectionnerSegment = () => {
    const champ = saisie.current;
    if (!champ) return;
    const { debut, fin } = selectionSegmentDate(champ.selectionStart ?? 0);
    champ.setSelectionRange(debut, fin);
  };

  const surFinTape = () => {
    const maintenant = Date.now();
    if (maintenant - dernierTape.current < DELAI_DOUBLE_TAPE_MS) {
      dernierTape.current = 0;
      // Le curseur n'est placé qu'après le toucher : on sélectionne au tour suivant.
      setTimeout(selectionnerSegment, 0);
    } else {
      dernierTape.current = maintenant;
    }
  };

  const ouvrirSysteme = () => {
    const champ = natif.current;
    if (!champ) return;
    champ.value = validerDateFr(valeur).iso ?? '';
    try {
      champ.showPicker();
    } catch {
      champ.focus();
      champ.click();
    }
  };

  const surSysteme = (e: ChangeEvent<HTMLInputElement>) => {
    if (e.target.value) appliquer(isoVersFr(e.target.value));
  };

  const erreurAffichee = erreurPropre || erreur || '';
  const idErreur = `${idSaisie}-erreur`;
  const avertissement = erreurAffichee ? '' : (p.avertissement ?? '');
  const idAvertissement = `${idSaisie}-avertissement`;

  return (
    <div className="kaloma-champ-date" ref={racine}>
      <div className="kaloma-champ-date-ligne">
        <input
          ref={saisie}
          id={idSaisie}
          className={erreurAffichee ? 'kaloma-input invalide' : 'kaloma-input'}
          type="text"
          inputMode="numeric"
          maxLength={10}
          autoComplete="off"
          placeholder="JJ/MM/AAAA"
          aria-invalid={erreurAffichee ? true : undefined}
          aria-describedby={erreurAffichee ? idErreur : avertissement ? idAvertissement : undefined}
          value={valeur}
          disabled={desactive}
          onChange={surSaisie}
          onBlur={surSortie}
          onDoubleClick={selectionnerSegment}
          onTouchEnd={surFinTape}
        />
        <button
          type="button"
          className="kaloma-btn kaloma-btn-icone"
          title="Choisir dans le calendrier (sélection directe année / décennie)"
          aria-label={`Ouvrir le calendrier pour ${libelle}`}
          aria-expanded={ouvert}
          disabled={desactive}
          onClick={() => (ouvert ? fermer() : setAffiche(moisInitial(valeur)))}
        >
          <Icone nom="calendrier" taille={18} />
        </button>
        <input ref={natif} className="kaloma-champ-date-natif" type="date" tabIndex={-1} aria-hidden="true" onChange={surSysteme} />
      </div>
      {affiche && (
        <Calendrier
          libelle={libelle}
          valeur={valeur}
          affiche={affiche}
          onAfficher={setAffiche}
          onChoisirJour={(jour) => appliquer(dateDuJour(jour, affiche))}
          onAujourdhui={() => {
            onChange(aujourdhuiFr());
            definirErreur('');
            fermer();
          }}
          onSysteme={ouvrirSysteme}
          onFermer={fermer}
        />
      )}
      {erreurAffichee && (
        <p id={idErreur} className="kaloma-erreur" role="alert">
          {erreurAffichee}
        </p>
      )}
      {avertissement && (
        <p id={idAvertissement} className="kaloma-avertissement" role="status">
          {avertissement}
        </p>
      )}
    </div>
  );
}
