// Carte inférieure de l'écran équipe : création des collaborateurs, invitation, vérification d'un code, comptes.
import { useCallback, useEffect, useId, useState, type FormEvent, type ReactNode } from 'react';
import type { Compte } from '../../coeur/droits/compte';
import { CHOIX_ROLES, libelleRole, ROLE_PRESELECTIONNE, type Role } from '../../coeur/droits/roles';
import type { EtatPartage, Invitation } from '../../coeur/socle/etatPartage';
import { APP } from '../../coeur/socle/constantes';
import { ouvrirWhatsApp } from '../../coeur/hote/operations';
import { indicatifPays } from '../../coeur/structure';
import { lireComptes } from '../depotComptes';
import { basculerAcces, creerCollaborateur, inviterDeNouveau, validerCodeInvitation } from './collaborateurs';
import { messageInvitation, urlBaseInvitation } from './invitations';
import { qrCodeSvg } from './qrCode';

export interface ProprietesCarteEquipe {
  partage: EtatPartage;
  compte: Compte | null;
  /** Indicatif du pays de la structure lue au démarrage. */
  paysCode: string;
  surMessage(message: string): void;
  /** Boutons des paquets de synchronisation, en bas de la carte. */
  basDeCarte?: ReactNode;
}

type RoleCollaborateur = Exclude<Role, 'proprietaire'>;

const seulementChiffres = (v: string) => v.replace(/\D/g, '').slice(0, 6);

export function CarteEquipe({ partage, compte, paysCode, surMessage, basDeCarte }: ProprietesCarteEquipe) {
  const id = useId();
  const utilisateur = compte?.identifiant || 'proprietaire';
  const [comptes, setComptes] = useState<Compte[]>([]);
  const [nomComplet, setNomComplet] = useState('');
  const [identifiant, setIdentifiant] = useState('');
  const [motDePasse, setMotDePasse] = useState('');
  const [pin, setPin] = useState('');
  const [role, setRole] = useState<RoleCollaborateur>(ROLE_PRESELECTIONNE as RoleCollaborateur);
  const [telephone, setTelephone] = useState(() => `${indicatifPays(paysCode)} `);
  const [nomWifi, setNomWifi] = useState('Wi-Fi Équipe');
  const [codeSaisi, setCodeSaisi] = useState('');
  const [occupe, setOccupe] = useState(false);

  const recharger = useCallback(() => {
    lireComptes().then(setComptes, () => undefined);
  }, []);
  useEffect(recharger, [recharger, partage.generationComptes]);

  const executer = async (travail: () => Promise<void>) => {
    setOccupe(true);
    try {
      await travail();
    } catch (e) {
      surMessage(`Erreur inattendue : ${e instanceof Error ? e.message : String(e)}`);
    } finally {
      setOccupe(false);
    }
  };

  const urlBase = () => urlBaseInvitation(partage.etatServeur);

  const prendreInvitation = (invitation: Invitation, liste: Invitation[]) => {
    partage.definirInvitations(liste);
    partage.definirInvitationCourante(invitation);
  };

  const creer = (e: FormEvent) => {
    e.preventDefault();
    void executer(async () => {
      const r = await creerCollaborateur({ nomComplet, identifiant, motDePasse, pin, role, telephone }, utilisateur, urlBase());
      if (!r.ok || !r.valeur) return surMessage(r.message);
      prendreInvitation(r.valeur.invitation, r.valeur.invitations);
      setNomComplet('');
      setIdentifiant('');
      setMotDePasse('');
      setPin('');
      recharger();
      const envoi = await partage.pousserInstantane();
      surMessage(envoi.ok ? r.message : envoi.message);
    });
  };

  const inviter = (c: Compte) =>
    void executer(async () => {
      const r = await inviterDeNouveau(c, urlBase());
      prendreInvitation(r.invitation, r.invitations);
      const envoi = await partage.pousserInstantane();
      surMessage(envoi.ok ? r.message : envoi.message);
    });

  const basculer = (c: Compte) =>
    void executer(async () => {
      const r = await basculerAcces(c, utilisateur);
      if (!r.ok) return;
      recharger();
      // Le serveur refuse le compte révoqué dès cette poussée, même si un cycle est déjà en cours :
      // « révoqué » n'est dit qu'une fois la poussée acceptée.
      const envoi = await partage.pousserInstantane();
      if (!envoi.ok && c.actif) {
        surMessage(
          `La révocation de ${c.identifiant} est enregistrée sur ce poste mais n'a pas atteint le serveur Wi-Fi local : ` +
            `ses appareils gardent l'accès. Arrêtez le partage Wi-Fi pour couper tous les accès. (${envoi.message})`,
        );
        return;
      }
      surMessage(envoi.ok ? r.message : envoi.message);
      await partage.echangerMaintenant();
    });

  const verifier = (e: FormEvent) => {
    e.preventDefault();
    void executer(async () => {
      const r = await validerCodeInvitation(codeSaisi);
      if (r.ok && r.valeur) {
        partage.definirInvitations(r.valeur);
        setCodeSaisi('');
      }
      surMessage(r.message);
    });
  };

  const champ = (suffixe: string) => `${id}-${suffixe}`;
  const courante = partage.invitationCourante;
  const message = courante ? messageInvitation(APP.nom, courante, nomWifi, compte?.nom_complet ?? '') : '';

  const copier = async (texte: string, confirmation: string) => {
    const pressePapiers = globalThis.navigator?.clipboard;
    if (!pressePapiers) return surMessage(confirmation);
    try {
      await pressePapiers.writeText(texte);
      surMessage(confirmation);
    } catch {
      // Écriture refusée par le navigateur : rien n'est affiché.
    }
  };

  return (
    <section className="kaloma-card kaloma-equipe-carte" aria-labelledby={champ('titre')}>
      <h3 id={champ('titre')}>Collaborateurs et invitations</h3>
      <form className="kaloma-equipe-formulaire" onSubmit={creer} noValidate aria-busy={occupe}>
        <div className="kaloma-champ">
          <label className="kaloma-label" htmlFor={champ('nom')}>Nom complet *</label>
          <input id={champ('nom')} className="kaloma-input" value={nomComplet} onChange={(e) => setNomComplet(e.target.value)} autoComplete="off" />
        </div>
        <div className="kaloma-champ">
          <label className="kaloma-label" htmlFor={champ('identifiant')}>Identifiant *</label>
          <input id={champ('identifiant')} className="kaloma-input" value={identifiant} onChange={(e) => setIdentifiant(e.target.value)} autoComplete="off" autoCapitalize="none" />
        </div>
        <div className="kaloma-champ">
          <label className="kaloma-label" htmlFor={champ('mdp')}>Mot de passe *</label>
          <input id={champ('mdp')} className="kaloma-input" type="password" placeholder="6 caractères min." value={motDePasse} onChange={(e) => setMotDePasse(e.target.value)} autoComplete="new-password" />
        </div>
        <div className="kaloma-champ">
          <label className="kaloma-label" htmlFor={champ('pin')}>PIN (6 chiffres) *</label>
          <input id={champ('pin')} className="kaloma-input" type="password" inputMode="numeric" value={pin} onChange={(e) => setPin(seulementChiffres(e.target.value))} autoComplete="new-password" />
        </div>
        <div className="kaloma-champ">
          <label className="kaloma-label" htmlFor={champ('role')}>Rôle</label>
          <select id={champ('role')} className="kaloma-select" value={role} onChange={(e) => setRole(e.target.value as RoleCollaborateur)}>
            {CHOIX_ROLES.map((c) => (
              <option key={c.role} value={c.role}>
                {c.libelle}
              </option>
            ))}
          </select>
        </div>
        <div className="kaloma-champ">
          <label className="kaloma-label" htmlFor={champ('tel')}>N° WhatsApp</label>
          <input id={champ('tel')} className="kaloma-input" type="tel" value={telephone} onChange={(e) => setTelephone(e.target.value)} autoComplete="off" />
        </div>
        <div className="kaloma-champ">
          <label className="kaloma-label" htmlFor={champ('wifi')}>Nom Wi-Fi</label>
          <input id={champ('wifi')} className="kaloma-input" value={nomWifi} onChange={(e) => setNomWifi(e.target.value)} autoComplete="off" />
        </div>
        <div className="kaloma-equipe-soumettre">
          <button type="submit" className="kaloma-btn primaire" disabled={occupe}>
            Créer collaborateur &amp; invitation 15 min
          </button>
        </div>
      </form>

      {courante && (
        <div className="kaloma-equipe-invitation" aria-label="Invitation en cours">
          <div className="kaloma-equipe-invitation-texte">
            <p>
              Code d'invitation 15 minutes : <strong className="kaloma-equipe-code">{courante.code}</strong>
            </p>
            <p className="kaloma-equipe-lien">
              Lien exact : <code>{courante.lien_local}</code>
            </p>
            <pre className="kaloma-equipe-message">{message}</pre>
            <div className="kaloma-equipe-actions">
              <button type="button" className="kaloma-btn" onClick={() => void copier(courante.lien_local, "Lien d'invitation exact copié dans le presse-papiers.")}>
                Copier le lien
              </button>
              <button type="button" className="kaloma-btn" onClick={() => void copier(message, "Message d'invitation copié dans le presse-papiers.")}>
                Copier l'invitation
              </button>
              <button type="button" className="kaloma-btn primaire" onClick={() => void ouvrirWhatsApp(message, courante.telephone_whatsapp)}>
                Envoyer sur WhatsApp
              </button>
            </div>
          </div>
          <figure className="kaloma-equipe-qr">
            <img src={qrCodeSvg(courante.lien_local, 200)} width={176} height={176} alt={`QR Code du lien ${courante.lien_local}`} />
            <figcaption>Scanner pour rejoindre</figcaption>
          </figure>
        </div>
      )}

      <form className="kaloma-equipe-verifier" onSubmit={verifier} noValidate>
        <label className="kaloma-label" htmlFor={champ('code')}>Vérifier un code d'invitation (15 minutes)</label>
        <div className="kaloma-equipe-ligne">
          <input
            id={champ('code')}
            className="kaloma-input"
            inputMode="numeric"
            placeholder="Code à 6 chiffres"
            value={codeSaisi}
            onChange={(e) => setCodeSaisi(seulementChiffres(e.target.value))}
            autoComplete="off"
          />
          <button type="submit" className="kaloma-btn" disabled={occupe}>
            Valider l'invitation
          </button>
        </div>
      </form>

      <div className="kaloma-table-cadre" tabIndex={0} role="region" aria-label="Comptes de l'équipe">
        <table className="kaloma-table kaloma-equipe-comptes">
          <thead>
            <tr>
              <th>Identifiant</th>
              <th>Nom</th>
              <th>Rôle</th>
              <th>Premier accès</th>
              <th>Statut</th>
              <th className="kaloma-col-actions">Actions</th>
            </tr>
          </thead>
          <tbody>
            {comptes.map((c) => {
              const proprietaire = c.role === 'proprietaire';
              const actif = c.actif === true;
              return (
                <tr key={c.id}>
                  <td>{c.identifiant}</td>
                  <td>{c.nom_complet}</td>
                  <td>{libelleRole(c.role)}</td>
                  <td>
                    {proprietaire ? '—' : c.premier_acces === true ? <span className="kaloma-badge orange">À personnaliser</span> : <span className="kaloma-badge vert">Personnalisé</span>}
                  </td>
                  <td>{actif ? <span className="kaloma-badge vert">Actif</span> : <span className="kaloma-badge rouge">Révoqué</span>}</td>
                  <td className="kaloma-col-actions">
                    {proprietaire ? (
                      'Maître'
                    ) : (
                      <span className="kaloma-equipe-actions">
                        {actif && (
                          <button type="button" className="kaloma-btn" disabled={occupe} onClick={() => inviter(c)}>
                            Inviter (15 min)
                          </button>
                        )}
                        <button type="button" className={actif ? 'kaloma-btn destructif' : 'kaloma-btn'} disabled={occupe} onClick={() => basculer(c)}>
                          {actif ? 'Révoquer' : 'Réactiver'}
                        </button>
                      </span>
                    )}
                  </td>
                </tr>
              );
            })}
          </tbody>
        </table>
      </div>
      {basDeCarte}
    </section>
  );
}
