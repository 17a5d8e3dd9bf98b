import { useEffect, useId, useState, type FormEvent } from 'react';
import { APP, VISUELS_APP } from '../coeur/socle/constantes';
import { listePays, type Structure } from '../coeur/structure';
import { texteErreur } from '../coeur/hote/detection';
import type { Compte } from '../coeur/droits/compte';
import { effacerBrouillon, enregistrerBrouillon, filtrerPin, restaurerBrouillon, structureInitiale, validerAssistant, type SaisieAssistant } from './assistant';
import { creerProprietaire } from './proprietaire';
import './comptes.css';

export interface ProprietesInitialisation {
  surTermine(compte: Compte, structure: Structure): void;
}

/** Mise en route de l'appareil maître, en deux étapes. */
export function EcranInitialisation({ surTermine }: ProprietesInitialisation) {
  const [saisie, setSaisie] = useState<SaisieAssistant>(restaurerBrouillon);
  const [erreur, setErreur] = useState('');
  const [occupe, setOccupe] = useState(false);
  const id = useId();

  useEffect(() => enregistrerBrouillon(saisie), [saisie]);

  const changer = <K extends keyof SaisieAssistant>(cle: K, valeur: SaisieAssistant[K]) => setSaisie((s) => ({ ...s, [cle]: valeur }));

  const soumettre = async (e: FormEvent) => {
    e.preventDefault();
    if (occupe) return;
    const refus = validerAssistant(saisie);
    setErreur(refus ?? '');
    if (refus) return;
    setOccupe(true);
    try {
      const structure = structureInitiale(saisie);
      const compte = await creerProprietaire(saisie.identifiant.trim(), saisie.pin, structure);
      effacerBrouillon();
      surTermine(compte, structure);
    } catch (ex) {
      setErreur(`Erreur inattendue : ${texteErreur(ex)}`);
      setOccupe(false);
    }
  };

  const champ = (suffixe: string) => `${id}-${suffixe}`;

  return (
    <main className="kaloma-porte">
      <form className="kaloma-card kaloma-porte-carte" onSubmit={soumettre} noValidate aria-busy={occupe}>
        <div className="kaloma-porte-tete">
          <img src={VISUELS_APP.icone} alt="" width={56} height={56} className="kaloma-porte-logo" />
          <div className="kaloma-porte-titres">
            <h1 className="kaloma-porte-nom">{APP.nom}</h1>
            <p className="kaloma-porte-sous-titre">Initialisation de l'appareil maître</p>
          </div>
        </div>
        <ol className="kaloma-etapes" aria-label="Étapes">
          <li className={saisie.etape === 1 ? 'actif' : ''} aria-current={saisie.etape === 1 ? 'step' : undefined}>1. Propriétaire</li>
          <li className={saisie.etape === 2 ? 'actif' : ''} aria-current={saisie.etape === 2 ? 'step' : undefined}>2. Structure</li>
        </ol>

        {saisie.etape === 1 ? (
          <div className="kaloma-porte-champs">
            <div className="kaloma-champ">
              <label className="kaloma-label" htmlFor={champ('identifiant')}>Identifiant du Propriétaire *</label>
              <input id={champ('identifiant')} className="kaloma-input" value={saisie.identifiant} autoComplete="username" onChange={(e) => changer('identifiant', e.target.value)} />
            </div>
            <div className="kaloma-champ">
              <label className="kaloma-label" htmlFor={champ('pin')}>Code PIN personnel (6 chiffres) *</label>
              <input
                id={champ('pin')}
                className="kaloma-input"
                type="password"
                inputMode="numeric"
                autoComplete="new-password"
                // Pas de maxLength : un PIN collé « 123 456 » serait coupé avant le filtre des chiffres.
                value={saisie.pin}
                onChange={(e) => changer('pin', filtrerPin(e.target.value))}
              />
            </div>
            <div className="kaloma-champ">
              <label className="kaloma-label" htmlFor={champ('pays')}>Pays et devise (CFA / RDC hors ligne) *</label>
              <select id={champ('pays')} className="kaloma-select" value={saisie.paysCode} onChange={(e) => changer('paysCode', e.target.value)}>
                {listePays.map((p) => (
                  <option key={p.code} value={p.code}>{`${p.nom} (${p.indicatif} — ${p.deviseAffichee})`}</option>
                ))}
              </select>
            </div>
          </div>
        ) : (
          <div className="kaloma-porte-champs">
            <div className="kaloma-champ">
              <label className="kaloma-label" htmlFor={champ('organisme')}>Nom de votre structure</label>
              <input id={champ('organisme')} className="kaloma-input" value={saisie.nomOrganisme} onChange={(e) => changer('nomOrganisme', e.target.value)} />
            </div>
            <div className="kaloma-champ">
              <label className="kaloma-label" htmlFor={champ('ville')}>Ville de signature</label>
              <input id={champ('ville')} className="kaloma-input" value={saisie.villeSignature} onChange={(e) => changer('villeSignature', e.target.value)} />
            </div>
            <div className="kaloma-champ">
              <label className="kaloma-label" htmlFor={champ('signataire')}>Nom complet du signataire</label>
              <input id={champ('signataire')} className="kaloma-input" value={saisie.signataireNom} onChange={(e) => changer('signataireNom', e.target.value)} />
            </div>
            <div className="kaloma-champ">
              <label className="kaloma-label" htmlFor={champ('fonction')}>Fonction du signataire</label>
              <input id={champ('fonction')} className="kaloma-input" value={saisie.signataireFonction} onChange={(e) => changer('signataireFonction', e.target.value)} />
            </div>
          </div>
        )}

        {erreur && (
          <p className="kaloma-erreur" role="alert">
            {erreur}
          </p>
        )}

        <div className="kaloma-porte-actions">
          {saisie.etape === 1 ? (
            <button type="button" className="kaloma-btn" onClick={() => changer('etape', 2)}>
              Configurer ma structure
            </button>
          ) : (
            <button type="button" className="kaloma-btn" onClick={() => changer('etape', 1)}>
              Précédent
            </button>
          )}
          <button type="submit" className="kaloma-btn primaire" disabled={occupe}>
            Créer le compte et démarrer
          </button>
        </div>
      </form>
    </main>
  );
}
