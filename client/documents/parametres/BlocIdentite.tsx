import { useState } from 'react';
import { appliquerPays, listePays, paysParCode, type Structure } from '../../coeur/structure';
import { libellePays } from './enregistrement';

type ChampsIdentite = Pick<Structure, 'nomOrganisme' | 'paysCode' | 'devise' | 'mentionsDroite' | 'villeSignature' | 'signataireFonction' | 'signataireNom'>;

function champsDe(s: Structure): ChampsIdentite {
  const { nomOrganisme, paysCode, devise, mentionsDroite, villeSignature, signataireFonction, signataireNom } = s;
  return { nomOrganisme, paysCode, devise, mentionsDroite, villeSignature, signataireFonction, signataireNom };
}

interface Proprietes {
  structure: Structure;
  /** Enregistre l'identité saisie posée sur l'identité en usage (les visuels n'en font pas partie). */
  enregistrer(champs: ChampsIdentite): void;
}

export function BlocIdentite({ structure, enregistrer }: Proprietes) {
  const [champs, setChamps] = useState<ChampsIdentite>(() => champsDe(structure));
  const texte = (cle: keyof ChampsIdentite, libelle: string, multi = false) => {
    const id = `parametres-${cle}`;
    return (
      <div className="kaloma-champ">
        <label className="kaloma-label" htmlFor={id}>
          {libelle}
        </label>
        {multi ? (
          <textarea id={id} className="kaloma-textarea" rows={3} value={champs[cle]} onChange={(e) => setChamps({ ...champs, [cle]: e.target.value })} />
        ) : (
          <input id={id} className="kaloma-input" value={champs[cle]} onChange={(e) => setChamps({ ...champs, [cle]: e.target.value })} />
        )}
      </div>
    );
  };
  // Un code inconnu (venu d'une autre installation) s'affiche comme son pays de repli sans être réécrit.
  const paysAffiche = paysParCode(champs.paysCode).code;
  return (
    <form
      className="kaloma-parametres-formulaire"
      onSubmit={(e) => {
        e.preventDefault();
        enregistrer(champs);
      }}
    >
      {texte('nomOrganisme', 'Entreprise *')}
      <div className="kaloma-champ">
        <label className="kaloma-label" htmlFor="parametres-pays">
          Pays & devise
        </label>
        <select
          id="parametres-pays"
          className="kaloma-select"
          value={paysAffiche}
          onChange={(e) => setChamps(champsDe(appliquerPays({ ...structure, ...champs }, e.target.value)))}
        >
          {listePays.map((p) => (
            <option key={p.code} value={p.code}>
              {libellePays(p)}
            </option>
          ))}
        </select>
      </div>
      {texte('villeSignature', 'Ville signature')}
      {texte('signataireFonction', 'Fonction')}
      {texte('signataireNom', 'Signataire')}
      {texte('mentionsDroite', 'Mentions en-tête A4', true)}
      <div className="kaloma-parametres-actions">
        <button type="submit" className="kaloma-btn primaire">
          Enregistrer l'identité
        </button>
      </div>
    </form>
  );
}

export type { ChampsIdentite };
