import { useRef } from 'react';
import type { Structure } from '../../coeur/structure';
import { TYPES_VISUELS, type MembreInterrupteur, type MembreVisuel } from './visuels';

interface LigneVisuel {
  membre: MembreVisuel;
  interrupteur: MembreInterrupteur;
  bouton: string;
  libelle: string;
  alt: string;
  cachet?: boolean;
}

const LIGNES: readonly LigneVisuel[] = [
  { membre: 'logoDataUrl', interrupteur: 'afficherLogo', bouton: 'Importer mon logo', libelle: 'Afficher mon logo sur les PDF', alt: 'Logo actuel' },
  { membre: 'signatureDataUrl', interrupteur: 'apposerSignature', bouton: 'Importer ma signature', libelle: 'Apposer ma signature', alt: 'Signature actuelle' },
  { membre: 'cachetDataUrl', interrupteur: 'apposerCachet', bouton: 'Importer mon cachet', libelle: 'Apposer mon cachet', alt: 'Cachet actuel', cachet: true },
];

interface Proprietes {
  structure: Structure;
  importer(membre: MembreVisuel, interrupteur: MembreInterrupteur, fichier: File): void;
  basculer(interrupteur: MembreInterrupteur, valeur: boolean): void;
  retourManuscrit(): void;
}

function Ligne({ ligne, structure, importer, basculer }: { ligne: LigneVisuel } & Omit<Proprietes, 'retourManuscrit'>) {
  const choix = useRef<HTMLInputElement>(null);
  const image = structure[ligne.membre];
  const idSwitch = `parametres-${ligne.interrupteur}`;
  return (
    <div className="kaloma-parametres-visuel">
      <button type="button" className="kaloma-btn" onClick={() => choix.current?.click()}>
        {ligne.bouton}
      </button>
      <input
        ref={choix}
        type="file"
        accept={TYPES_VISUELS}
        className="kaloma-sr-only"
        tabIndex={-1}
        aria-label={ligne.bouton}
        onChange={(e) => {
          const fichier = e.target.files?.[0];
          e.target.value = '';
          if (fichier) importer(ligne.membre, ligne.interrupteur, fichier);
        }}
      />
      <label className="kaloma-interrupteur" htmlFor={idSwitch}>
        <input
          id={idSwitch}
          type="checkbox"
          role="switch"
          checked={structure[ligne.interrupteur]}
          onChange={(e) => basculer(ligne.interrupteur, e.target.checked)}
        />
        <span>{ligne.libelle}</span>
      </label>
      {image && <img className={ligne.cachet ? 'kaloma-vignette cachet' : 'kaloma-vignette'} src={image} alt={ligne.alt} />}
    </div>
  );
}

export function BlocVisuels(p: Proprietes) {
  return (
    <>
      {LIGNES.map((l) => (
        <Ligne key={l.membre} ligne={l} structure={p.structure} importer={p.importer} basculer={p.basculer} />
      ))}
      <div className="kaloma-parametres-actions">
        <button type="button" className="kaloma-btn" onClick={p.retourManuscrit}>
          Retour au manuscrit
        </button>
      </div>
    </>
  );
}
