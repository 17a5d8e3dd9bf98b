import { useCallback, useEffect, useState } from 'react';
import type { Structure } from '../../coeur/structure';
import { dossierSauvegardesHote } from '../../coeur/hote/dossierSauvegardes';
import {
  activerSauvegardeAuto,
  changerDossierAuto,
  desactiverSauvegardeAuto,
  erreurPhrasesAuto,
  lireReglageAuto,
  sauvegarderAutomatiquement,
} from './automatique';
import { lireEtatSauvegardes, type EtatSauvegardes } from './etat';
import { signalerSauvegarde } from './evenement';
import { lireEtatStockage, textesStockage, type EtatStockage } from './stockagePersistant';
import './sauvegarde.css';

interface Etat {
  active: boolean;
  dossier: string;
  sauvegardes: EtatSauvegardes;
}

const dateHeure = (iso?: string) => (iso ? new Date(iso).toLocaleString('fr-FR') : 'aucune');

/** Paramètres (propriétaire) : sauvegarde automatique chiffrée dans un dossier, stockage persistant. */
export function CarteSauvegardeAuto({ structure, afficherMessage }: { structure: Structure; afficherMessage(message: string): void }) {
  const [etat, setEtat] = useState<Etat | null>(null);
  const [stockage, setStockage] = useState<EtatStockage | null>(null);
  const [phrase, setPhrase] = useState('');
  const [confirmation, setConfirmation] = useState('');
  const [dossier, setDossier] = useState('');
  const [erreur, setErreur] = useState('');
  const [enCours, setEnCours] = useState(false);

  const relire = useCallback(async () => {
    const [reglage, sauvegardes] = await Promise.all([lireReglageAuto(), lireEtatSauvegardes()]);
    let choisi = reglage?.dossier ?? '';
    if (!reglage) {
      const defaut = await dossierSauvegardesHote.dossierParDefaut();
      choisi = defaut.ok ? defaut.valeur : '';
    }
    setEtat({ active: !!reglage, dossier: reglage?.dossier ?? choisi, sauvegardes });
    setDossier((avant) => avant || choisi);
  }, []);

  useEffect(() => {
    void relire().catch(() => undefined);
    void lireEtatStockage().then(setStockage);
  }, [relire]);

  const agir = async (travail: () => Promise<{ ok: boolean; message: string }>) => {
    setEnCours(true);
    setErreur('');
    try {
      const r = await travail();
      if (r.ok) afficherMessage(r.message);
      else setErreur(r.message);
      await relire();
    } finally {
      setEnCours(false);
    }
  };

  const activer = () =>
    agir(async () => {
      const refus = erreurPhrasesAuto(phrase, confirmation);
      if (refus) return { ok: false, message: refus };
      const r = await activerSauvegardeAuto({ phrase, confirmation, dossier });
      if (r.ok) {
        setPhrase('');
        setConfirmation('');
      }
      return r;
    });

  const maintenant = () =>
    agir(async () => {
      const r = await sauvegarderAutomatiquement({ structure, forcer: true });
      signalerSauvegarde();
      return r.fait ? r : { ok: false, message: 'Sauvegarde automatique non activée.' };
    });

  if (!etat) return <p className="kaloma-muted">Chargement…</p>;
  return (
    <div className="kaloma-sauvegarde-auto">
      <h3>Sauvegarde automatique</h3>
      {etat.active ? (
        <>
          <p>
            Sauvegarde automatique active, chaque jour dans : <strong>{etat.dossier}</strong>
          </p>
          <p className="kaloma-muted">{`Dernière sauvegarde automatique : ${dateHeure(etat.sauvegardes.derniereAuto)}`}</p>
          {etat.sauvegardes.echec && <p className="kaloma-erreur">{etat.sauvegardes.echec.message}</p>}
        </>
      ) : (
        <>
          <p className="kaloma-muted">
            Une sauvegarde chiffrée (AES-256-GCM) est écrite au premier démarrage de chaque jour où des fiches ont changé. Les 7 derniers
            jours et 4 semaines sont gardés. La phrase secrète n'est jamais enregistrée : notez-la, elle seule permet de restaurer.
          </p>
          <div className="kaloma-champ">
            <label className="kaloma-label" htmlFor="phrase-auto">
              Phrase secrète *
            </label>
            <input id="phrase-auto" className="kaloma-input" type="password" autoComplete="new-password" placeholder="8 caractères minimum" value={phrase} disabled={enCours} onChange={(e) => setPhrase(e.target.value)} />
          </div>
          <div className="kaloma-champ">
            <label className="kaloma-label" htmlFor="phrase-auto-confirmation">
              Confirmer la phrase secrète *
            </label>
            <input id="phrase-auto-confirmation" className="kaloma-input" type="password" autoComplete="new-password" value={confirmation} disabled={enCours} onChange={(e) => setConfirmation(e.target.value)} />
          </div>
        </>
      )}
      <div className="kaloma-champ">
        <label className="kaloma-label" htmlFor="dossier-auto">
          Dossier des sauvegardes (disque ou clé USB)
        </label>
        <input id="dossier-auto" className="kaloma-input" type="text" value={dossier} disabled={enCours} onChange={(e) => setDossier(e.target.value)} />
      </div>
      {erreur && (
        <p className="kaloma-erreur" role="alert">
          {erreur}
        </p>
      )}
      <div className="kaloma-modal-actions">
        {etat.active ? (
          <>
            <button type="button" className="kaloma-btn primaire" disabled={enCours} onClick={() => void maintenant()}>
              Sauvegarder maintenant
            </button>
            <button type="button" className="kaloma-btn" disabled={enCours || dossier === etat.dossier} onClick={() => void agir(() => changerDossierAuto(dossier))}>
              Changer de dossier
            </button>
            <button
              type="button"
              className="kaloma-btn destructif"
              disabled={enCours}
              onClick={() => void agir(async () => (await desactiverSauvegardeAuto(), { ok: true, message: 'Sauvegarde automatique désactivée.' }))}
            >
              Désactiver
            </button>
          </>
        ) : (
          <button type="button" className="kaloma-btn primaire" disabled={enCours} onClick={() => void activer()}>
            Activer la sauvegarde automatique
          </button>
        )}
      </div>
      {stockage && (
        <div className="kaloma-muted">
          {textesStockage(stockage).map((l) => (
            <p key={l}>{l}</p>
          ))}
        </div>
      )}
    </div>
  );
}
