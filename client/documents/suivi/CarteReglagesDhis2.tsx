import { useEffect, useState } from 'react';
import { LIBELLES_ETAPES, ORDRE_ETAPES, type CleEtape } from '../../coeur/suivi/cascade';
import { ETAPES_AVEC_DENOMINATEUR, REGLAGES_DHIS2_VIDES, verifierReglages, type ReglagesDhis2, type SchemaIdentifiants } from '../../coeur/suivi/dhis2';
import { texteErreur } from '../../coeur/hote/detection';
import { LigneMessage } from '../../coeur/socle/LigneMessage';
import { enregistrerReglagesDhis2, lireReglagesDhis2 } from './donnees';
import './suivi.css';

export interface ProprietesCarteReglagesDhis2 {
  /** Identifiant du compte qui enregistre (journal). */
  utilisateur: string;
  /** Seuls les rôles qui gèrent les paramètres voient et modifient ces réglages. */
  peutGererParametres: boolean;
  /** Montée dans une carte de l'écran des paramètres : ni cadre ni titre propres, messages dans la ligne de cet écran. */
  afficherMessage?: (message: string) => void;
}

/** Réglages de l'export district : unité d'organisation, ensemble de données et identifiant de chaque étape. */
export function CarteReglagesDhis2({ utilisateur, peutGererParametres, afficherMessage }: ProprietesCarteReglagesDhis2) {
  const [reglages, setReglages] = useState<ReglagesDhis2 | null>(null);
  const [messageLocal, setMessageLocal] = useState('');
  const setMessage = afficherMessage ?? setMessageLocal;
  const integree = afficherMessage !== undefined;
  const [enCours, setEnCours] = useState(false);

  useEffect(() => {
    if (!peutGererParametres) return;
    lireReglagesDhis2().then(setReglages, (e) => {
      setReglages(REGLAGES_DHIS2_VIDES);
      (afficherMessage ?? setMessageLocal)(`Erreur inattendue : ${texteErreur(e)}`);
    });
  }, [peutGererParametres, afficherMessage]);

  if (!peutGererParametres) return null;

  const changerEtape = (groupe: 'correspondances' | 'denominateurs', cle: CleEtape, champ: 'dataElement' | 'categoryOptionCombo', valeur: string) =>
    setReglages((r) => {
      if (!r) return r;
      const actuelle = r[groupe][cle] ?? { dataElement: '', categoryOptionCombo: '' };
      return { ...r, [groupe]: { ...r[groupe], [cle]: { ...actuelle, [champ]: valeur.trim() } } };
    });
  const longueur = reglages?.idScheme === 'CODE' ? 50 : 11;

  const enregistrer = async () => {
    if (!reglages) return;
    const erreurs = verifierReglages(reglages);
    if (erreurs.length > 0) {
      setMessage(erreurs.join(' '));
      return;
    }
    setEnCours(true);
    try {
      setMessage((await enregistrerReglagesDhis2(reglages, utilisateur)).message);
    } catch (e) {
      setMessage(`Erreur inattendue : ${texteErreur(e)}`);
    } finally {
      setEnCours(false);
    }
  };

  const champ = (libelle: string, valeur: string, changer: (v: string) => void, indication?: string) => (
    <label className="kaloma-champ">
      <span className="kaloma-label">{libelle}</span>
      <input
        className="kaloma-input kaloma-mono"
        value={valeur}
        placeholder={indication}
        maxLength={longueur}
        spellCheck={false}
        autoComplete="off"
        onChange={(e) => changer(e.target.value.trim())}
      />
    </label>
  );

  // Dans l'écran des paramètres, la carte qui l'entoure est déjà une section : ici un simple bloc titré.
  const Cadre = integree ? 'div' : 'section';
  return (
    <Cadre className={integree ? 'kaloma-suivi-reglages' : 'kaloma-card kaloma-suivi-reglages'} aria-label={integree ? undefined : 'Export district (DHIS2)'}>
      <h3>Export district (DHIS2)</h3>
      <p className="kaloma-muted kaloma-sans-marge">
        Identifiants fournis par le district : par identifiant (11 lettres ou chiffres, le premier est une lettre) ou par code. Une étape sans
        élément de données n'est pas exportée ; deux chiffres ne peuvent pas partager une même case.
      </p>
      {!integree && messageLocal && <LigneMessage message={messageLocal} fermer={() => setMessageLocal('')} />}
      {!reglages ? (
        <p className="kaloma-muted">Chargement...</p>
      ) : (
        <>
          <div className="kaloma-suivi-reglages-site">
            <label className="kaloma-champ">
              <span className="kaloma-label">Désignation</span>
              <select className="kaloma-input" value={reglages.idScheme} onChange={(e) => setReglages({ ...reglages, idScheme: e.target.value as SchemaIdentifiants })}>
                <option value="UID">Par identifiant (UID)</option>
                <option value="CODE">Par code</option>
              </select>
            </label>
            {champ("Unité d'organisation (site)", reglages.orgUnit, (v) => setReglages({ ...reglages, orgUnit: v }))}
            {champ('Ensemble de données (facultatif)', reglages.dataSet, (v) => setReglages({ ...reglages, dataSet: v }))}
            {champ("Combinaison d'attributs", reglages.attributeOptionCombo, (v) => setReglages({ ...reglages, attributeOptionCombo: v }), 'Facultatif')}
          </div>
          <div className="kaloma-suivi-etapes" role="group" aria-label="Identifiants des étapes de la cascade">
            <div className="kaloma-suivi-etape kaloma-suivi-etape-tete" aria-hidden="true">
              <span>Étape de la cascade</span>
              <span>Élément de données</span>
              <span>Combinaison de catégories (facultatif)</span>
            </div>
            {ORDRE_ETAPES.flatMap((cle) => {
              const ligne = (groupe: 'correspondances' | 'denominateurs', nom: string) => {
                const c = reglages[groupe][cle];
                const saisie = (champ: 'dataElement' | 'categoryOptionCombo', libelle: string, indication: string) => (
                  <input
                    className="kaloma-input kaloma-mono"
                    aria-label={`${libelle} — ${nom}`}
                    placeholder={indication}
                    value={c?.[champ] ?? ''}
                    maxLength={longueur}
                    spellCheck={false}
                    autoComplete="off"
                    onChange={(e) => changerEtape(groupe, cle, champ, e.target.value)}
                  />
                );
                return (
                  <div key={`${groupe}|${cle}`} className="kaloma-suivi-etape">
                    <span className="kaloma-suivi-etape-libelle">{nom}</span>
                    {saisie('dataElement', 'Élément de données', 'Élément')}
                    {saisie('categoryOptionCombo', 'Combinaison de catégories', 'Combinaison')}
                  </div>
                );
              };
              const libelle = LIBELLES_ETAPES[cle];
              return ETAPES_AVEC_DENOMINATEUR.includes(cle)
                ? [ligne('correspondances', libelle), ligne('denominateurs', `${libelle} (dénominateur)`)]
                : [ligne('correspondances', libelle)];
            })}
          </div>
          <div>
            <button type="button" className="kaloma-btn primaire" disabled={enCours} onClick={() => void enregistrer()}>
              Enregistrer les réglages de l'export
            </button>
          </div>
        </>
      )}
    </Cadre>
  );
}
