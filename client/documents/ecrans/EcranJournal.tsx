import { useEffect, useState } from 'react';
import type { EntreeJournal } from '../../coeur/stockage/types';
import { verifierJournal } from '../../coeur/stockage/journal';
import type { ProprietesEcranSecondaire } from '../../coeur/socle/contratsEcrans';
import { texteErreur } from '../../coeur/hote/detection';
import { Icone } from '../../coeur/icones/Icone';
import { LigneMessage } from '../../coeur/socle/LigneMessage';
import { empreinteCourte, horodatageAffiche, lireEntreesRecentes, messageVerification } from './lectureJournal';
import './ecrans.css';

/** Journal d'audit chaîné : lecture seule, relu à chaque ouverture. */
export function EcranJournal({ permissions, modeCollaborateur }: ProprietesEcranSecondaire) {
  const [entrees, setEntrees] = useState<EntreeJournal[] | null>(null);
  const [message, setMessage] = useState('');
  const [verification, setVerification] = useState(false);
  const autorise = permissions.peutVoirAudit && !modeCollaborateur;

  useEffect(() => {
    if (!autorise) return;
    lireEntreesRecentes().then(setEntrees, (e) => {
      setEntrees([]);
      setMessage(`Erreur inattendue : ${texteErreur(e)}`);
    });
  }, [autorise]);

  if (!autorise) return null;

  const verifier = async () => {
    setVerification(true);
    try {
      setMessage(messageVerification(await verifierJournal()));
    } catch (e) {
      setMessage(`Erreur inattendue : ${texteErreur(e)}`);
    }
    setVerification(false);
  };

  return (
    <section className="kaloma-ecran">
      <div className="kaloma-ecran-tete">
        <h2>Journal d'audit chaîné (SHA-256)</h2>
        <button type="button" className="kaloma-btn primaire" onClick={verifier} disabled={verification} aria-busy={verification}>
          <Icone nom="check" taille={18} />
          Vérifier l'intégrité SHA-256
        </button>
      </div>
      {message && <LigneMessage message={message} fermer={() => setMessage('')} />}
      <div className="kaloma-table-cadre" tabIndex={0} role="region" aria-label="Entrées du journal">
        <table className="kaloma-table">
          <thead>
            <tr>
              <th scope="col">Horodatage UTC</th>
              <th scope="col">Utilisateur</th>
              <th scope="col">Action</th>
              <th scope="col">Cible</th>
              <th scope="col">Empreinte</th>
            </tr>
          </thead>
          <tbody>
            {(entrees ?? []).map((e) => (
              <tr key={e.id}>
                <td className="kaloma-nowrap">{horodatageAffiche(e.horodatage)}</td>
                <td>{e.utilisateur}</td>
                <td>{e.action}</td>
                <td className="kaloma-coupe">{e.cible}</td>
                <td className="kaloma-mono">{empreinteCourte(e.hash_courant)}</td>
              </tr>
            ))}
          </tbody>
        </table>
      </div>
    </section>
  );
}
