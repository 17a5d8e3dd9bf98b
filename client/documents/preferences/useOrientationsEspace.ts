import { useState } from 'react';
import type { Orientation, TypeDocument } from '../pdf/types';
import { enregistrerOrientation, orientationDe } from './orientations';

export interface OrientationsEspace {
  liste: Orientation;
  fiche: Orientation;
  /** Vrai quand l'orientation de liste a été choisie pendant cette visite de l'écran du module. */
  listeChoisie: boolean;
  changer(type: TypeDocument, orientation: Orientation): void;
  /** Orientation de la fiche vierge : celle de la liste si elle vient d'être choisie, sinon rien (le choix stocké s'applique). */
  orientationVierge(): Orientation | undefined;
}

/** Orientations de l'espace de travail ; relues quand `cleVisite` change (module ou mode formation). */
export function useOrientationsEspace(cleVisite: string): OrientationsEspace {
  const [visite, setVisite] = useState(cleVisite);
  const [liste, setListe] = useState<Orientation>(() => orientationDe('liste'));
  const [fiche, setFiche] = useState<Orientation>(() => orientationDe('fiche'));
  const [listeChoisie, setListeChoisie] = useState(false);
  if (visite !== cleVisite) {
    setVisite(cleVisite);
    setListe(orientationDe('liste'));
    setFiche(orientationDe('fiche'));
    setListeChoisie(false);
  }
  return {
    liste,
    fiche,
    listeChoisie,
    changer(type, orientation) {
      const r = enregistrerOrientation(type, orientation);
      if (type === 'liste') {
        setListe(r.liste);
        setListeChoisie(true);
      } else if (type === 'fiche') {
        setFiche(r.fiche);
      }
    },
    orientationVierge: () => (listeChoisie ? liste : undefined),
  };
}
