// Bandeau du mode collaborateur, au-dessus de l'en-tête : connexion, compte, file en attente, actions.
import { libelleRole } from '../../coeur/droits/roles';
import type { EtatSession } from './session';
import './collaborateur.css';

export function texteBandeau(etat: Pick<EtatSession, 'enLigne' | 'compte' | 'attente'> & Partial<Pick<EtatSession, 'attenteAutresComptes'>>): string {
  const connexion = etat.enLigne ? 'Connecté au Wi-Fi équipe' : 'Hors ligne (brouillons locaux actifs)';
  const compte = etat.compte ? ` · ${etat.compte.nom_complet || etat.compte.identifiant} (${libelleRole(etat.compte.role)})` : '';
  const attente = etat.attente > 0 ? ` · ${etat.attente} opération(s) en attente` : '';
  const autres = etat.compte && etat.attenteAutresComptes ? ` · ${etat.attenteAutresComptes} opération(s) en attente d'un autre compte` : '';
  return connexion + compte + attente + autres;
}

export function BandeauCollaborateur(p: { etat: EtatSession; synchroniser(): void; deconnecter(): void }) {
  return (
    <div className={`kaloma-bandeau-collab kaloma-no-print ${p.etat.enLigne ? '' : 'hors-ligne'}`} role="status" aria-label="Connexion à l'équipe">
      <span className="kaloma-bandeau-texte">{texteBandeau(p.etat)}</span>
      <button type="button" className="kaloma-btn" onClick={p.synchroniser}>
        Synchroniser
      </button>
      <button type="button" className="kaloma-btn" onClick={p.deconnecter}>
        Déconnexion
      </button>
    </div>
  );
}
