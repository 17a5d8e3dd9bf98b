// Écran de connexion du collaborateur : code d'invitation, puis identifiants (personnalisés au premier accès).
import { useState, type FormEvent, type ReactNode } from 'react';
import { APP, VISUELS_APP } from '../../coeur/socle/constantes';
import { texteErreur } from '../../coeur/hote/detection';
import type { Compte } from '../../coeur/droits/compte';
import type { Structure } from '../../coeur/structure/structure';
import { filtrerPin } from '../pin';
import { genererSelHex, hacherSecrets } from '../securite';
import { codeDepuisInvite, ETAT_CONNEXION_DIRECTE, seConnecter, validerInvitation, type EtatConnexion, type SaisieConnexion } from './connexion';
import { etiquetteCetAppareil } from './etiquetteAppareil';
import { envoiParDefaut } from './reseau';
import '../comptes.css';
import './collaborateur.css';

export interface ProprietesConnexionCollaborateur {
  /** `structure_nom` de l'appareil maître, quand la sonde l'a lu. */
  structureNom?: string;
  /** Paramètre `invite` de l'adresse. */
  invite: string;
  /** Message qui a fermé la session précédente. */
  messageInitial: string;
  /** Le jeton est reçu : la session s'ouvre. */
  surConnecte(jeton: string, compte: Compte, structure: Structure): void;
}

const SAISIE_VIDE: SaisieConnexion = { identifiant: '', motDePasse: '', pin: '', nouveauMdp: '', nouveauMdpConfirmation: '', nouveauPin: '', nouveauPinConfirmation: '' };

function Champ(p: { id: string; libelle: string; children: ReactNode }) {
  return (
    <div className="kaloma-champ">
      <label className="kaloma-label" htmlFor={p.id}>
        {p.libelle}
      </label>
      {p.children}
    </div>
  );
}

export function EcranConnexionCollaborateur(p: ProprietesConnexionCollaborateur) {
  const [onglet, setOnglet] = useState<'invitation' | 'connexion'>('invitation');
  const [code, setCode] = useState(() => codeDepuisInvite(p.invite));
  const [etat, setEtat] = useState<EtatConnexion>(ETAT_CONNEXION_DIRECTE);
  const [saisie, setSaisie] = useState<SaisieConnexion>(SAISIE_VIDE);
  const [erreur, setErreur] = useState(p.messageInitial);
  const [information, setInformation] = useState('');
  const [occupe, setOccupe] = useState(false);

  const changer = (cle: keyof SaisieConnexion, valeur: string) => setSaisie((s) => ({ ...s, [cle]: valeur }));

  const validerCode = async (e: FormEvent) => {
    e.preventDefault();
    if (occupe) return;
    setErreur('');
    setInformation('');
    setOccupe(true);
    try {
      const r = await validerInvitation(envoiParDefaut, code, etiquetteCetAppareil());
      if (!r.ok) setErreur(r.erreur);
      else {
        setEtat(r.etat);
        setInformation(r.information);
        setSaisie({ ...SAISIE_VIDE, identifiant: r.etat.identifiant });
        setOnglet('connexion');
      }
    } catch (ex) {
      setErreur(`Erreur inattendue : ${texteErreur(ex)}`);
    }
    setOccupe(false);
  };

  const connecter = async (e: FormEvent) => {
    e.preventDefault();
    if (occupe) return;
    setOccupe(true);
    try {
      const r = await seConnecter(envoiParDefaut, saisie, etat, etiquetteCetAppareil(), (d) => hacherSecrets(d), () => genererSelHex());
      if (r.type === 'connecte') {
        setErreur('');
        p.surConnecte(r.jeton, r.compte, r.structure);
        return;
      }
      setEtat(r.etat);
      setErreur(r.message);
    } catch (ex) {
      setErreur(`Erreur inattendue : ${texteErreur(ex)}`);
    }
    setOccupe(false);
  };

  const premierAcces = etat.premierAcces;
  return (
    <main className="kaloma-porte">
      <section className="kaloma-card kaloma-porte-carte kaloma-collab-carte" aria-busy={occupe}>
        <div className="kaloma-porte-tete">
          <img src={VISUELS_APP.icone} alt="" width={56} height={56} className="kaloma-porte-logo" />
          <div className="kaloma-porte-titres">
            <h2 className="kaloma-porte-nom">{onglet === 'invitation' ? "Rejoindre l'équipe" : 'Connexion collaborateur'}</h2>
            <p className="kaloma-porte-sous-titre">{`${APP.nom} · ${p.structureNom || 'Réseau Wi-Fi local de l\'équipe'}`}</p>
          </div>
        </div>

        <div className="kaloma-collab-onglets" role="tablist">
          <button
            type="button"
            role="tab"
            aria-selected={onglet === 'invitation'}
            className={`kaloma-btn ${onglet === 'invitation' ? 'primaire' : ''}`}
            onClick={() => {
              setOnglet('invitation');
              setErreur('');
            }}
          >
            Code d'invitation (15 min)
          </button>
          <button
            type="button"
            role="tab"
            aria-selected={onglet === 'connexion'}
            className={`kaloma-btn ${onglet === 'connexion' ? 'primaire' : ''}`}
            onClick={() => {
              setOnglet('connexion');
              setEtat(ETAT_CONNEXION_DIRECTE);
              setInformation('');
              setErreur('');
            }}
          >
            Connexion directe
          </button>
        </div>

        {information && (
          <p className="kaloma-collab-info" role="status">
            {information}
          </p>
        )}
        {erreur && (
          <p className="kaloma-erreur" role="alert">
            {erreur}
          </p>
        )}

        {onglet === 'invitation' ? (
          <form onSubmit={validerCode} noValidate className="kaloma-porte-champs">
            <p className="kaloma-collab-aide">
              Saisissez le code d'invitation à 6 chiffres (valable 15 minutes) communiqué par le Propriétaire de l'appareil maître.
            </p>
            <Champ id="wifi-invite-code" libelle="Code d'invitation">
              <input
                id="wifi-invite-code"
                name="wifi-invite-code"
                className="kaloma-input kaloma-pin-champ"
                inputMode="numeric"
                placeholder="000000"
                autoComplete="one-time-code"
                value={code}
                onChange={(e) => setCode(filtrerPin(e.target.value))}
              />
            </Champ>
            <div className="kaloma-porte-actions">
              <button type="submit" className="kaloma-btn primaire kaloma-porte-principal" disabled={occupe}>
                {occupe ? 'Vérification en cours...' : "Valider le code d'invitation"}
              </button>
            </div>
          </form>
        ) : (
          <form onSubmit={connecter} noValidate className="kaloma-porte-champs">
            {etat.nom && <p className="kaloma-collab-nom">{`Collaborateur : ${etat.nom}`}</p>}
            <Champ id="wifi-id" libelle="Identifiant collaborateur *">
              <input
                id="wifi-id"
                name="wifi-id"
                className="kaloma-input"
                autoComplete="username"
                readOnly={etat.selInvitation}
                value={saisie.identifiant}
                onChange={(e) => {
                  changer('identifiant', e.target.value);
                  // Un sel venu d'une autre saisie ne vaut plus pour ce nouvel identifiant.
                  if (!etat.selInvitation && etat.sel) setEtat({ ...etat, sel: '', premierAcces: false, aMotDePasse: true });
                }}
              />
            </Champ>
            {etat.aMotDePasse && (
              <Champ id="wifi-mdp" libelle={premierAcces ? 'Mot de passe initial (remis par le Propriétaire) *' : 'Mot de passe personnel *'}>
                <input
                  id="wifi-mdp"
                  name="wifi-mdp"
                  type="password"
                  className="kaloma-input"
                  autoComplete="current-password"
                  value={saisie.motDePasse}
                  onChange={(e) => changer('motDePasse', e.target.value)}
                />
              </Champ>
            )}
            <Champ id="wifi-pin" libelle={premierAcces ? 'Code PIN initial à 6 chiffres *' : 'Code PIN personnel à 6 chiffres *'}>
              <input
                id="wifi-pin"
                name="wifi-pin"
                type="password"
                inputMode="numeric"
                className="kaloma-input"
                value={saisie.pin}
                onChange={(e) => changer('pin', filtrerPin(e.target.value))}
              />
            </Champ>
            {premierAcces && (
              <fieldset className="kaloma-collab-premier">
                <legend>Premier accès — Personnalisation obligatoire</legend>
                <Champ id="wifi-new-mdp" libelle="Nouveau mot de passe personnel (6+ car.) *">
                  <input id="wifi-new-mdp" name="wifi-new-mdp" type="password" className="kaloma-input" autoComplete="new-password" value={saisie.nouveauMdp} onChange={(e) => changer('nouveauMdp', e.target.value)} />
                </Champ>
                <Champ id="wifi-new-mdp-c" libelle="Confirmer le nouveau mot de passe *">
                  <input id="wifi-new-mdp-c" name="wifi-new-mdp-c" type="password" className="kaloma-input" autoComplete="new-password" value={saisie.nouveauMdpConfirmation} onChange={(e) => changer('nouveauMdpConfirmation', e.target.value)} />
                </Champ>
                <Champ id="wifi-new-pin" libelle="Nouveau PIN (6 chiffres) *">
                  <input id="wifi-new-pin" name="wifi-new-pin" type="password" inputMode="numeric" className="kaloma-input" value={saisie.nouveauPin} onChange={(e) => changer('nouveauPin', filtrerPin(e.target.value))} />
                </Champ>
                <Champ id="wifi-new-pin-c" libelle="Confirmer le nouveau PIN *">
                  <input id="wifi-new-pin-c" name="wifi-new-pin-c" type="password" inputMode="numeric" className="kaloma-input" value={saisie.nouveauPinConfirmation} onChange={(e) => changer('nouveauPinConfirmation', filtrerPin(e.target.value))} />
                </Champ>
              </fieldset>
            )}
            <div className="kaloma-porte-actions">
              <button type="submit" className="kaloma-btn primaire kaloma-porte-principal" disabled={occupe}>
                {occupe ? 'Authentification sécurisée...' : premierAcces ? "Enregistrer mes accès et ouvrir l'application" : "Se connecter à l'équipe"}
              </button>
            </div>
          </form>
        )}
      </section>
    </main>
  );
}
