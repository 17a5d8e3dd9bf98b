import { useId, useMemo, useRef, useState, type FormEvent } from 'react';
import { APP, VISUELS_APP } from '../coeur/socle/constantes';
import { texteErreur } from '../coeur/hote/detection';
import { Icone } from '../coeur/icones/Icone';
import type { Compte } from '../coeur/droits/compte';
import { filtrerPin } from './pin';
import { comptesProposes, texteEtatPin, verifierDeverrouillage } from './deverrouillage';
import './comptes.css';

export interface ProprietesVerrouillage {
  comptes: readonly Compte[];
  raison: string;
  surDeverrouille(compte: Compte): void;
}

/** Écran de verrouillage : compte, code PIN à six points, contrôle asynchrone. */
export function EcranVerrouillage({ comptes, raison, surDeverrouille }: ProprietesVerrouillage) {
  const { actifs, preselection } = useMemo(() => comptesProposes(comptes), [comptes]);
  const [identifiant, setIdentifiant] = useState(preselection);
  const [pin, setPin] = useState('');
  const [erreur, setErreur] = useState('');
  const [verification, setVerification] = useState(false);
  const champPin = useRef<HTMLInputElement>(null);
  const id = useId();

  const soumettre = async (e: FormEvent) => {
    e.preventDefault();
    if (verification) return;
    setVerification(true);
    try {
      const r = await verifierDeverrouillage(comptes, identifiant, pin);
      if (r.ok) {
        surDeverrouille(r.compte);
        return;
      }
      setErreur(r.message);
      if (r.viderPin) {
        setPin('');
        champPin.current?.focus();
      }
    } catch (ex) {
      setErreur(`Erreur inattendue : ${texteErreur(ex)}`);
    }
    setVerification(false);
  };

  return (
    <main className="kaloma-porte">
      <form className="kaloma-card kaloma-porte-carte" onSubmit={soumettre} noValidate aria-busy={verification}>
        <div className="kaloma-porte-tete">
          <img src={VISUELS_APP.icone} alt="" width={56} height={56} className="kaloma-porte-logo" />
          <div className="kaloma-porte-titres">
            <h1 className="kaloma-porte-nom">{APP.nom}</h1>
            <p className="kaloma-porte-sous-titre">{raison || 'Session verrouillée — Déverrouillage local par PIN'}</p>
          </div>
        </div>

        <div className="kaloma-porte-champs">
          <div className="kaloma-champ">
            <label className="kaloma-label" htmlFor={`${id}-compte`}>Compte *</label>
            {actifs.length > 1 ? (
              <select
                id={`${id}-compte`}
                className="kaloma-select"
                value={identifiant}
                onChange={(e) => {
                  setIdentifiant(e.target.value);
                  setErreur('');
                }}
              >
                {actifs.map((c) => (
                  <option key={c.id} value={c.identifiant}>{`${c.nom_complet} (${c.identifiant})`}</option>
                ))}
              </select>
            ) : (
              <input
                id={`${id}-compte`}
                className="kaloma-input"
                value={identifiant}
                autoComplete="username"
                onChange={(e) => {
                  setIdentifiant(e.target.value);
                  setErreur('');
                }}
              />
            )}
          </div>
          <div className="kaloma-champ">
            <label className="kaloma-label" htmlFor={`${id}-pin`}>Code PIN (6 chiffres) *</label>
            <input
              id={`${id}-pin`}
              ref={champPin}
              className="kaloma-input kaloma-pin-champ"
              type="password"
              inputMode="numeric"
              autoComplete="current-password"
              // Pas de maxLength : un PIN collé « 123 456 » serait coupé avant le filtre des chiffres.
              autoFocus
              value={pin}
              aria-describedby={`${id}-etat`}
              onChange={(e) => {
                setPin(filtrerPin(e.target.value));
                setErreur('');
              }}
            />
            <div className="kaloma-pin-points" aria-hidden="true">
              {Array.from({ length: 6 }, (_, i) => (
                <span key={i} className={i < pin.length ? 'plein' : ''} />
              ))}
            </div>
            <p id={`${id}-etat`} className="kaloma-pin-etat" aria-live="polite">
              {texteEtatPin(pin.length, verification)}
            </p>
          </div>
        </div>

        {erreur && (
          <p className="kaloma-erreur" role="alert">
            {erreur}
          </p>
        )}

        <div className="kaloma-porte-actions">
          <button type="submit" className="kaloma-btn primaire kaloma-porte-principal" disabled={verification}>
            <Icone nom="cadenas" taille={18} />
            {verification ? 'Vérification...' : "Déverrouiller l'application"}
          </button>
        </div>
      </form>
    </main>
  );
}
