import { useState } from 'react';
import { motOrientation } from '../pdf/geometrie';
import type { TypeDocument } from '../pdf/types';
import { enregistrerOrientation, lireOrientations, reinitialiserOrientations } from '../preferences/orientations';
import { SelecteurOrientation } from '../preferences/SelecteurOrientation';

const LIGNES: readonly { type: TypeDocument; libelle: string; message: string }[] = [
  { type: 'fiche', libelle: 'Fiches individuelles', message: 'Orientation des fiches individuelles enregistrée : ' },
  { type: 'liste', libelle: 'États récapitulatifs & tableaux', message: 'Orientation des états récapitulatifs enregistrée : ' },
  { type: 'vierge', libelle: 'Fiches vierges terrain (PDF)', message: 'Orientation des fiches vierges enregistrée : ' },
];

export function BlocOrientation({ afficherMessage }: { afficherMessage(message: string): void }) {
  // Relues à chaque ouverture de l'écran : elles ont pu changer depuis l'aperçu d'un document.
  const [orientations, setOrientations] = useState(lireOrientations);
  return (
    <>
      <p className="kaloma-muted kaloma-sans-marge">
        Choisissez l'orientation mémorisée (Portrait ou Paysage) pour vos impressions directes et fichiers PDF. Vous pouvez aussi la modifier à
        tout moment juste avant d'imprimer ou d'exporter.
      </p>
      {LIGNES.map((l) => (
        <div key={l.type} className="kaloma-parametres-orientation" role="group" aria-label={l.libelle}>
          <span className="kaloma-parametres-libelle">{l.libelle}</span>
          <SelecteurOrientation
            valeur={orientations[l.type]}
            typeDocument={l.type}
            onChange={(o) => {
              setOrientations(enregistrerOrientation(l.type, o));
              afficherMessage(`${l.message}${motOrientation(o)}.`);
            }}
          />
        </div>
      ))}
      <div className="kaloma-parametres-actions">
        <button
          type="button"
          className="kaloma-btn"
          onClick={() => {
            setOrientations(reinitialiserOrientations());
            afficherMessage('Orientations recommandées rétablies (Portrait pour fiches, Paysage pour états et fiches vierges).');
          }}
        >
          Rétablir les recommandations (Portrait / Paysage)
        </button>
      </div>
    </>
  );
}
