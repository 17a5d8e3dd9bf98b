// Document dont l'enregistrement a échoué (accès refusé, disque plein…) : il reste gardé dans la page,
// l'utilisatrice le réessaie (après avoir autorisé le programme ou choisi un autre dossier) ou l'abandonne.
import { useState, useSyncExternalStore } from 'react';
import { documentEnAttente, enregistrerFichier, garderDocument, suivreDocumentEnAttente } from '../coeur/hote';

export function RelanceEnregistrement() {
  const document = useSyncExternalStore(suivreDocumentEnAttente, documentEnAttente);
  const [occupe, setOccupe] = useState(false);
  const [resultat, setResultat] = useState('');
  if (!document) return resultat ? <Avis texte={resultat} fermer={() => setResultat('')} /> : null;

  const reessayer = async () => {
    setOccupe(true);
    try {
      const r = await enregistrerFichier(document.nomFichier, document.typeMime, document.contenuBase64, document.ouvrirApres);
      setResultat(r.ok ? r.message : '');
    } finally {
      setOccupe(false);
    }
  };

  return (
    <div className="kaloma-alert-info kaloma-sauvegarde-message kaloma-no-print" role="alert">
      <div>
        <p>{document.message}</p>
        <p>{`Le document « ${document.nomFichier} » n'est pas perdu : il reste gardé ici jusqu'à ce qu'il soit enregistré.`}</p>
      </div>
      <button type="button" className="kaloma-btn primaire" disabled={occupe} onClick={() => void reessayer()}>
        Enregistrer de nouveau
      </button>
      <button type="button" className="kaloma-btn" disabled={occupe} onClick={() => garderDocument(null)}>
        Abandonner
      </button>
    </div>
  );
}

function Avis({ texte, fermer }: { texte: string; fermer(): void }) {
  return (
    <div className="kaloma-alert-info kaloma-sauvegarde-message kaloma-no-print" role="status">
      <p>{texte}</p>
      <button type="button" className="kaloma-btn" onClick={fermer}>
        Fermer
      </button>
    </div>
  );
}
