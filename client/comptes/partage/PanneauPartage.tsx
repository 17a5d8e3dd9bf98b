// Carte supérieure de l'écran équipe : partage sur le réseau local et appareils connectés.
import { useState } from 'react';
import { libelleRole } from '../../coeur/droits/roles';
import type { EtatPartage, SessionAffichee } from '../../coeur/socle/etatPartage';
import { EncartPareFeu } from './EncartPareFeu';
import { basculerPartage, deconnecterTousAppareils, leverEssaisRefuses, revoquerAppareil } from './panneau';

export interface ProprietesPanneauPartage {
  partage: EtatPartage;
  utilisateur: string;
  /** Seul le propriétaire coupe tous les appareils d'un coup. */
  estProprietaire?: boolean;
  construireInstantane(): Promise<string>;
  surMessage(message: string): void;
}

const deuxChiffres = (n: number) => String(n).padStart(2, '0');
function heureLocale(ms: number): string {
  const d = new Date(ms);
  return Number.isFinite(d.getTime()) ? `${deuxChiffres(d.getHours())}:${deuxChiffres(d.getMinutes())}:${deuxChiffres(d.getSeconds())}` : '—';
}

export function PanneauPartage({ partage, utilisateur, estProprietaire = false, construireInstantane, surMessage }: ProprietesPanneauPartage) {
  const [occupe, setOccupe] = useState(false);
  const [confirmerTous, setConfirmerTous] = useState(false);
  const etat = partage.etatServeur;
  const sessions = etat.sessions as SessionAffichee[];

  const basculer = async () => {
    setOccupe(true);
    try {
      const r = await basculerPartage(etat, utilisateur, construireInstantane, partage.invitationCourante);
      if (r.etat) partage.definirEtatServeur(r.etat);
      if (r.invitationCourante) partage.definirInvitationCourante(r.invitationCourante);
      surMessage(r.message);
    } finally {
      setOccupe(false);
    }
  };

  const revoquer = async (session: SessionAffichee) => {
    const message = await revoquerAppareil(session, utilisateur).catch(() => null);
    if (message === null) return;
    partage.definirEtatServeur((avant) => ({ ...avant, sessions: avant.sessions.filter((s) => (s as SessionAffichee).token !== session.token) }));
    surMessage(message);
  };

  const lever = async (identifiant: string) => {
    const r = await leverEssaisRefuses(identifiant);
    if (r.etat) partage.definirEtatServeur((avant) => ({ ...avant, essais_refuses: r.etat?.essais_refuses ?? [] }));
    surMessage(r.message);
  };
  const essaisRefuses = etat.essais_refuses ?? [];

  const deconnecterTous = async () => {
    setOccupe(true);
    try {
      const r = await deconnecterTousAppareils(utilisateur);
      if (r.ok) partage.definirEtatServeur((avant) => ({ ...avant, sessions: [] }));
      surMessage(r.message);
    } finally {
      setOccupe(false);
      setConfirmerTous(false);
    }
  };

  return (
    <section className="kaloma-card kaloma-equipe-carte" aria-labelledby="titre-partage-wifi">
      <div className="kaloma-equipe-tete">
        <div>
          <h3 id="titre-partage-wifi">Partage Wi-Fi local multi-appareils</h3>
          <p className="kaloma-muted">
            Transformez cet appareil maître en serveur Wi-Fi local (zéro cloud). Vos collaborateurs se connectent via leur navigateur ou QR Code sur
            le même réseau Wi-Fi.
          </p>
          <p className="kaloma-muted">
            Arrêter puis relancer le partage ou le programme garde les appareils connectés. Pour les couper tous (appareil perdu, équipe changée),
            utilisez « Déconnecter tous les appareils ».
          </p>
        </div>
        <div className="kaloma-equipe-bascule">
          {etat.actif ? <span className="kaloma-badge vert">{`Actif · ${etat.url_base}`}</span> : <span className="kaloma-badge gris">Serveur Wi-Fi arrêté</span>}
          <button type="button" className={etat.actif ? 'kaloma-btn destructif' : 'kaloma-btn primaire'} disabled={occupe} onClick={() => void basculer()}>
            {etat.actif ? 'Arrêter le partage Wi-Fi' : 'Activer le partage Wi-Fi local'}
          </button>
        </div>
      </div>
      <EncartPareFeu port={etat.port} relecture={etat.actif} surMessage={surMessage} />
      {estProprietaire && (
        <div className="kaloma-equipe-tous">
          {confirmerTous ? (
            <div role="group" aria-label="Confirmer la déconnexion de tous les appareils">
              <p>Déconnecter tous les appareils ? Chaque collaborateur devra se reconnecter avec son identifiant et son PIN.</p>
              <button type="button" className="kaloma-btn" onClick={() => setConfirmerTous(false)} autoFocus>
                Annuler
              </button>
              <button type="button" className="kaloma-btn destructif" disabled={occupe} onClick={() => void deconnecterTous()}>
                Confirmer la déconnexion
              </button>
            </div>
          ) : (
            <button type="button" className="kaloma-btn destructif" disabled={occupe} onClick={() => setConfirmerTous(true)}>
              Déconnecter tous les appareils
            </button>
          )}
        </div>
      )}
      {etat.actif && estProprietaire && essaisRefuses.length > 0 && (
        <div className="kaloma-equipe-appareils" role="region" aria-label="Essais refusés">
          {essaisRefuses.map((e) => (
            <div key={e.identifiant} className="kaloma-alert-info">
              <span>
                <strong>{`Essais refusés pour ${e.identifiant}`}</strong>
                <span className="kaloma-muted">{` — trop de codes faux venus d'autres appareils ; nouvel essai possible dans ${Math.max(1, Math.ceil(e.attente_ms / 60000))} min.`}</span>
              </span>
              <button type="button" className="kaloma-btn" onClick={() => void lever(e.identifiant)}>
                {`Lever l'attente de ${e.identifiant}`}
              </button>
            </div>
          ))}
        </div>
      )}
      {etat.actif && (
        <div className="kaloma-equipe-appareils">
          <h4>{`Appareils secondaires connectés (${sessions.length})`}</h4>
          {sessions.length === 0 ? (
            <p className="kaloma-muted">
              Aucun collaborateur connecté pour le moment. Créez un collaborateur ci-dessous et partagez-lui son QR Code ou son lien d'invitation (15 min).
            </p>
          ) : (
            <div className="kaloma-table-cadre" tabIndex={0} role="region" aria-label="Appareils connectés">
              <table className="kaloma-table">
                <thead>
                  <tr>
                    <th>Collaborateur</th>
                    <th>Rôle</th>
                    <th>Appareil</th>
                    <th>Dernière activité</th>
                    <th className="kaloma-col-actions">Action</th>
                  </tr>
                </thead>
                <tbody>
                  {sessions.map((s) => (
                    <tr key={s.token}>
                      <td>{`${s.nom_complet} (${s.identifiant})`}</td>
                      <td>{libelleRole(s.role)}</td>
                      <td>{s.device_label}</td>
                      <td>{heureLocale(s.derniere_activite_ms)}</td>
                      <td className="kaloma-col-actions">
                        <button type="button" className="kaloma-btn destructif" onClick={() => void revoquer(s)}>
                          Révoquer cet appareil
                        </button>
                      </td>
                    </tr>
                  ))}
                </tbody>
              </table>
            </div>
          )}
        </div>
      )}
    </section>
  );
}
