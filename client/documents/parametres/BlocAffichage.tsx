import { useEffect, useState, type ReactNode } from 'react';
import {
  appliquerAffichageFormulaires,
  BORNES_ECART,
  BORNES_HAUTEUR,
  defautsProfil,
  lireAffichageFormulaires,
  type AffichageFormulaires,
} from '../apparence/affichageFormulaires';

interface Proprietes {
  compteId?: string;
  telephone: boolean;
  /** Boutons de sauvegarde chiffrée et d'exemples, sous les réglages d'affichage. */
  children?: ReactNode;
}

export function BlocAffichage({ compteId, telephone, children }: Proprietes) {
  const [valeurs, setValeurs] = useState<AffichageFormulaires>(() => lireAffichageFormulaires(compteId, telephone));
  // Changement de profil (fenêtre redimensionnée, appareil tourné) : valeurs relues pour le nouveau profil.
  useEffect(() => setValeurs(lireAffichageFormulaires(compteId, telephone)), [compteId, telephone]);

  const unite = telephone ? 'dp' : 'px';
  const changer = (suivant: AffichageFormulaires) => setValeurs(appliquerAffichageFormulaires(suivant, compteId, telephone));
  const curseur = (cle: keyof AffichageFormulaires, libelle: string, bornes: { min: number; max: number }) => (
    <div className="kaloma-champ">
      <label className="kaloma-label" htmlFor={`parametres-${cle}`}>
        {`${libelle} (${valeurs[cle]} ${unite})`}
      </label>
      <input
        id={`parametres-${cle}`}
        type="range"
        className="kaloma-curseur"
        min={bornes.min}
        max={bornes.max}
        step={1}
        value={valeurs[cle]}
        onChange={(e) => changer({ ...valeurs, [cle]: Number(e.target.value) })}
      />
    </div>
  );
  return (
    <>
      <div className="kaloma-parametres-curseurs">
        {curseur('hauteurChampPx', 'Hauteur', BORNES_HAUTEUR)}
        {curseur('espacementLibellePx', 'Écart libellé', BORNES_ECART)}
      </div>
      <div className="kaloma-parametres-apercu">
        <strong>Aperçu immédiat (mémorisé pour votre compte)</strong>
        <div className="kaloma-champ">
          <label className="kaloma-label" htmlFor="parametres-exemple">
            Exemple de libellé
          </label>
          <input
            id="parametres-exemple"
            className="kaloma-input"
            readOnly
            value={telephone ? 'Saisie 40 dp / 2 dp — compacte et confortable' : 'Saisie confortable 16 px — hauteur et espacement appliqués'}
          />
        </div>
      </div>
      <div className="kaloma-parametres-actions">
        <button type="button" className="kaloma-btn" onClick={() => changer(defautsProfil(telephone))}>
          {telephone ? 'Rétablir par défaut (40 dp / 2 dp)' : 'Rétablir les valeurs par défaut'}
        </button>
      </div>
      {children}
    </>
  );
}
