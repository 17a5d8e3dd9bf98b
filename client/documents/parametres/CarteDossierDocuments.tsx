// Dossier des documents (PDF, CSV, paquets) de ce compte sur le poste de bureau : celui que Windows montre
// comme « Documents » par défaut, ou un autre dossier choisi (vérifié inscriptible), gardé pour ce compte.
import { useCallback, useEffect, useId, useState } from 'react';
import { AVIS_ONEDRIVE, dossierChoisi, lireDossierDocuments, memoriserDossierChoisi, nomDossierApp, verifierDossierDocuments, type InfosDossierDocuments } from '../../coeur/hote';

export interface ProprietesCarteDossierDocuments {
  compteId: string;
  afficherMessage(message: string): void;
}

export function CarteDossierDocuments({ compteId, afficherMessage }: ProprietesCarteDossierDocuments) {
  const [infos, setInfos] = useState<InfosDossierDocuments | null>(null);
  const [saisie, setSaisie] = useState('');
  const [occupe, setOccupe] = useState(false);
  const idChamp = useId();
  const choisi = dossierChoisi(compteId);

  const relire = useCallback(async () => setInfos(await lireDossierDocuments(nomDossierApp(), compteId)), [compteId]);
  useEffect(() => {
    void relire();
  }, [relire]);

  const utiliser = async () => {
    if (!saisie.trim()) return afficherMessage('Indiquez le chemin complet du dossier, par exemple D:\\Documents PTME.');
    setOccupe(true);
    try {
      const r = await verifierDossierDocuments(saisie);
      if (!r.ok) return afficherMessage(r.message);
      await memoriserDossierChoisi(compteId, r.dossier, nomDossierApp());
      setSaisie('');
      await relire();
      afficherMessage(`Les documents de ce compte seront enregistrés dans : ${r.dossier}`);
    } finally {
      setOccupe(false);
    }
  };

  const revenir = async () => {
    await memoriserDossierChoisi(compteId, '', nomDossierApp());
    await relire();
    afficherMessage('Les documents de ce compte retournent dans le dossier Documents du poste.');
  };

  return (
    <div className="kaloma-parametres-formulaire">
      <p className="kaloma-sans-marge">
        {'Dossier actuel : '}
        <strong className="kaloma-coupe">{infos?.dossier ?? '…'}</strong>
      </p>
      {infos?.onedrive && (
        <p role="note" className="kaloma-sans-marge">
          {AVIS_ONEDRIVE}
        </p>
      )}
      <div className="kaloma-champ">
        <label className="kaloma-label" htmlFor={idChamp}>
          Autre dossier pour les documents (chemin complet)
        </label>
        <input id={idChamp} className="kaloma-input" value={saisie} onChange={(e) => setSaisie(e.target.value)} placeholder="D:\Documents PTME" spellCheck={false} />
      </div>
      <div className="kaloma-parametres-actions">
        <button type="button" className="kaloma-btn primaire" disabled={occupe} onClick={() => void utiliser()}>
          Vérifier et utiliser ce dossier
        </button>
        {choisi && (
          <button type="button" className="kaloma-btn" disabled={occupe} onClick={() => void revenir()}>
            Revenir au dossier Documents
          </button>
        )}
      </div>
    </div>
  );
}
