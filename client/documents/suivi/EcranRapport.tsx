import { Fragment, useCallback, useEffect, useMemo, useState, type ReactNode } from 'react';
import { moduleParId } from '../../coeur/catalogue/modules';
import { base64Utf8 } from '../../coeur/espace/csv/actions';
import { enregistrerFichier } from '../../coeur/hote';
import { calculerCascade, pourcentage, type Cascade, type CleEtape } from '../../coeur/suivi/cascade';
import { exporterDhis2 } from '../../coeur/suivi/dhis2';
import { numeroJourLocal, texteJour } from '../../coeur/suivi/jours';
import { controlerQualite } from '../../coeur/suivi/qualite';
import { codePeriode, libellePeriode, moisPrecedent, periodeDuCode, type Periode } from '../../coeur/suivi/periodes';
import { changementsDepuisEnvoi, dernierEnvoi, nouvelEnvoi, texteChangement, texteChiffresModifies, texteModifieDepuis, type EnvoiDistrict } from '../../coeur/suivi/envois';
import type { TablesModules } from '../../coeur/suivi/liens';
import { Icone } from '../../coeur/icones/Icone';
import { LigneMessage } from '../../coeur/socle/LigneMessage';
import { exporterDocumentPdf } from '../pdf/export';
import { journaliserEnvoiDistrict, lireEnvoisDistrict, lireReglagesDhis2 } from './donnees';
import { csvCascade, documentCascade, nomFichierCascade, nomFichierDistrict, titreRapport } from './documentsSuivi';
import { GraphiqueCascade } from './GraphiqueCascade';
import { PanneauQualite } from './PanneauQualite';
import { SelecteurPeriode } from './SelecteurPeriode';
import type { ProprietesEcranSuivi } from './types';
import { useTablesSuivi } from './useTablesSuivi';
import '../ecrans/ecrans.css';
import './suivi.css';

const TYPE_CSV = 'text/csv;charset=utf-8';

/** Rapport de cascade PTME d'un mois ou d'un trimestre : tableau, graphique, PDF, CSV et fichiers pour le district. */
export function EcranRapport(p: ProprietesEcranSuivi & { carteReglages?: ReactNode }) {
  const [message, setMessage] = useState('');
  const [alertes, setAlertes] = useState<string[]>([]);
  const [periode, setPeriode] = useState<Periode>(() => moisPrecedent(new Date()));
  const [exemples, setExemples] = useState(false);
  const [detail, setDetail] = useState<CleEtape | null>(null);
  const [occupe, setOccupe] = useState(false);
  const [periodeEnCours, setPeriodeEnCours] = useState(false);
  const [marquerComplet, setMarquerComplet] = useState(false);
  const tables = useTablesSuivi(useCallback((m: string) => setMessage(m), []), p.tablesCollaborateur);
  const cascade = useMemo(() => (tables ? calculerCascade(tables, periode, { inclureExemples: exemples }) : null), [tables, periode, exemples]);
  const aujourdhui = numeroJourLocal(new Date());
  const dateFr = texteJour(aujourdhui);
  const anomalies = useMemo(() => (tables ? controlerQualite(tables, aujourdhui, { inclureExemples: exemples }) : null), [tables, aujourdhui, exemples]);
  const [envois, setEnvois] = useState<EnvoiDistrict[]>([]);
  useEffect(() => {
    let actif = true;
    lireEnvoisDistrict().then(
      (e) => actif && setEnvois(e),
      () => undefined,
    );
    return () => {
      actif = false;
    };
  }, []);
  // Le district ne reçoit jamais d'exemple : les chiffres envoyés se comparent à la cascade sans exemple.
  const envoiPeriode = dernierEnvoi(envois, periode);
  const changements = useMemo(() => {
    if (!tables || !envoiPeriode) return [];
    const c = calculerCascade(tables, periode, { inclureExemples: false });
    return c ? changementsDepuisEnvoi(envoiPeriode, c) : [];
  }, [tables, periode, envoiPeriode]);
  const modifiees = new Set(changements.map((c) => c.cle));
  const periodesEnvoyees = useMemo(() => (tables ? etatPeriodesEnvoyees(tables, envois) : []), [tables, envois]);

  const lancer = async (action: (c: Cascade) => Promise<string>) => {
    if (occupe || !cascade) return;
    setOccupe(true);
    setAlertes([]);
    try {
      setMessage(await action(cascade));
    } catch (e) {
      setMessage(`Erreur inattendue : ${e instanceof Error ? e.message : String(e)}`);
    } finally {
      setOccupe(false);
    }
  };

  const exporterPdf = (c: Cascade) =>
    exporterDocumentPdf(documentCascade(c, p.structure, dateFr), nomFichierCascade(c, 'pdf')).then((r) => (r.ok ? `Rapport PDF : ${r.message}` : r.message));

  const exporterCsv = async (c: Cascade) => {
    const r = await enregistrerFichier(nomFichierCascade(c, 'csv'), TYPE_CSV, base64Utf8(csvCascade(c)), false);
    return r.ok ? `Cascade CSV : ${r.message}` : r.message;
  };

  // Le fichier du district est recalculé sans les fiches d'exemple, quelle que soit la case de l'écran.
  const exporterDistrict = (forme: 'json' | 'csv') => async (c: Cascade) => {
    if (!tables) return 'Calcul de la cascade...';
    const r = exporterDhis2(tables, c.periode, await lireReglagesDhis2(), new Date(), { periodeEnCours, marquerComplet });
    setAlertes(r.nonExportees);
    if (!r.ok) return r.message;
    const contenu = forme === 'json' ? r.json : r.csv;
    const mime = forme === 'json' ? 'application/json' : TYPE_CSV;
    const fichier = nomFichierDistrict(c, forme);
    const s = await enregistrerFichier(fichier, mime, base64Utf8(contenu), false);
    if (!s.ok) return s.message;
    const etat = r.ensemble.completeDate ? 'marquée complète' : 'non marquée complète';
    const message = `Fichier pour le district (${r.ensemble.dataValues.length} valeur(s), période ${r.ensemble.period}, ${etat}, sans fiche d'exemple) : ${s.message}`;
    // Chaque envoi est gardé et journalisé ; un nouvel envoi d'une période dit ce qui a changé depuis le précédent.
    const sansExemples = calculerCascade(tables, c.periode, { inclureExemples: false });
    if (!sansExemples) return message;
    const precedent = dernierEnvoi(envois, c.periode);
    const changes = precedent ? changementsDepuisEnvoi(precedent, sansExemples) : [];
    try {
      setEnvois(await journaliserEnvoiDistrict(nouvelEnvoi(sansExemples, r.ensemble, fichier, new Date()), p.compte?.identifiant ?? 'inconnu'));
    } catch (e) {
      return `${message} — envoi non journalisé : ${e instanceof Error ? e.message : String(e)}`;
    }
    if (!precedent) return message;
    return changes.length === 0
      ? `${message} Chiffres identiques à l'envoi précédent.`
      : `${message} ${texteChiffresModifies(precedent, changes.length)} : ${changes.map(texteChangement).join(' ; ')}.`;
  };

  return (
    <section className="kaloma-ecran kaloma-suivi" aria-label="Rapport PTME">
      <div className="kaloma-ecran-tete">
        <div>
          <h2>{cascade ? titreRapport(cascade) : 'Rapport PTME'}</h2>
          <p className="kaloma-muted kaloma-sans-marge">Femmes inscrites dans la période et leur suivi ARV ; enfants nés, testés ou atteignant 18 mois dans la période, chacun compté une fois.</p>
        </div>
      </div>
      {message && <LigneMessage message={message} fermer={() => setMessage('')} />}
      {alertes.length > 0 && (
        <div className="kaloma-alert-info kaloma-suivi-alerte" role="alert">
          <div>
            <strong>{`${alertes.length} chiffre(s) non exporté(s), faute d'élément de données relié :`}</strong>
            <ul>
              {alertes.map((a) => (
                <li key={a}>{a}</li>
              ))}
            </ul>
          </div>
          <button type="button" className="kaloma-btn" onClick={() => setAlertes([])}>
            Fermer
          </button>
        </div>
      )}
      <div className="kaloma-card kaloma-suivi-periode">
        <SelecteurPeriode periode={periode} changer={setPeriode} />
        <label className="kaloma-suivi-case">
          <input type="checkbox" checked={exemples} onChange={(e) => setExemples(e.target.checked)} />
          Inclure les fiches d'exemple
        </label>
      </div>
      <fieldset className="kaloma-card kaloma-suivi-district">
        <legend>Fichier pour le district</legend>
        <label className="kaloma-suivi-case">
          <input type="checkbox" checked={periodeEnCours} onChange={(e) => setPeriodeEnCours(e.target.checked)} />
          Période en cours : envoyer des chiffres provisoires
        </label>
        <label className="kaloma-suivi-case">
          <input type="checkbox" checked={marquerComplet} onChange={(e) => setMarquerComplet(e.target.checked)} />
          Marquer complet (période terminée et vérifiée)
        </label>
        <p className="kaloma-muted kaloma-sans-marge">Les fiches d'exemple et de formation ne sont jamais envoyées au district.</p>
        {envoiPeriode &&
          (changements.length > 0 ? (
            <div className="kaloma-alert-info kaloma-suivi-alerte" role="status">
              <div>
                <strong>{`${libellePeriode(periode)} : ${texteChiffresModifies(envoiPeriode, changements.length)} (${envoiPeriode.fichier}). À renvoyer au district :`}</strong>
                <ul>
                  {changements.map((c) => (
                    <li key={c.cle}>{texteChangement(c)}</li>
                  ))}
                </ul>
              </div>
            </div>
          ) : (
            <p className="kaloma-muted kaloma-sans-marge" role="status">{`${libellePeriode(periode)} : envoyée au district (${envoiPeriode.fichier}), chiffres inchangés depuis.`}</p>
          ))}
        {periodesEnvoyees.length > 0 && (
          <div className="kaloma-suivi-envois">
            <span className="kaloma-muted">Périodes envoyées :</span>
            <ul aria-label="Périodes envoyées au district">
              {periodesEnvoyees.map((e) => (
                <li key={e.code}>
                  <button type="button" className="kaloma-lien" onClick={() => e.periode && setPeriode(e.periode)}>
                    {e.libelle}
                  </button>{' '}
                  {e.modifie ? <span className="kaloma-badge orange">{e.modifie}</span> : <span className="kaloma-badge gris">inchangée</span>}
                </li>
              ))}
            </ul>
          </div>
        )}
      </fieldset>
      <div className="kaloma-suivi-actions" role="group" aria-label="Exports du rapport">
        <button type="button" className="kaloma-btn primaire" disabled={occupe || !cascade} onClick={() => void lancer(exporterPdf)}>
          <Icone nom="document" taille={18} />
          Exporter PDF
        </button>
        <button type="button" className="kaloma-btn" disabled={occupe || !cascade} onClick={() => void lancer(exporterCsv)}>
          <Icone nom="exporter" taille={18} />
          Exporter CSV
        </button>
        <button type="button" className="kaloma-btn" disabled={occupe || !cascade} onClick={() => void lancer(exporterDistrict('json'))}>
          <Icone nom="exporter" taille={18} />
          Fichier district (JSON)
        </button>
        <button type="button" className="kaloma-btn" disabled={occupe || !cascade} onClick={() => void lancer(exporterDistrict('csv'))}>
          <Icone nom="exporter" taille={18} />
          Fichier district (CSV)
        </button>
      </div>
      {!cascade ? (
        <p className="kaloma-muted">{tables ? 'Période impossible.' : 'Calcul de la cascade...'}</p>
      ) : (
        <>
          <div className="kaloma-table-cadre" tabIndex={0} role="region" aria-label="Cascade de la période">
            <table className="kaloma-table kaloma-suivi-cascade">
              <caption className="kaloma-sr-only">{`Cascade PTME, ${libellePeriode(periode)} (${codePeriode(periode)})`}</caption>
              <thead>
                <tr>
                  <th scope="col">Étape</th>
                  <th scope="col" className="kaloma-nombre">Nombre</th>
                  <th scope="col" className="kaloma-nombre">Sur</th>
                  <th scope="col" className="kaloma-nombre">%</th>
                </tr>
              </thead>
              <tbody>
                {cascade.etapes.map((e) => {
                  const pc = pourcentage(e);
                  const ouvert = detail === e.cle;
                  return (
                    <Fragment key={e.cle}>
                      <tr>
                        <th scope="row">
                          {e.libelle}
                          {e.libelleDenominateur && <span className="kaloma-muted kaloma-suivi-base">{`sur ${e.libelleDenominateur}`}</span>}
                          {envoiPeriode && modifiees.has(e.cle) && <span className="kaloma-badge orange kaloma-suivi-modifie">{texteModifieDepuis(envoiPeriode)}</span>}
                        </th>
                        <td className="kaloma-nombre">
                          <button
                            type="button"
                            className="kaloma-lien"
                            aria-expanded={ouvert}
                            aria-label={`${e.numerateur.length} : voir les fiches (${e.libelle})`}
                            onClick={() => setDetail(ouvert ? null : e.cle)}
                          >
                            {e.numerateur.length}
                          </button>
                        </td>
                        <td className="kaloma-nombre">{e.denominateur ? e.denominateur.length : '—'}</td>
                        <td className="kaloma-nombre">{pc === null ? '—' : `${pc} %`}</td>
                      </tr>
                      {ouvert && (
                        <tr className="kaloma-suivi-detail">
                          <td colSpan={4}>
                            {e.numerateur.length === 0 ? (
                              <span className="kaloma-muted">Aucune fiche.</span>
                            ) : (
                              <ul aria-label={`Fiches : ${e.libelle}`}>
                                {e.numerateur.map((r) => (
                                  <li key={`${r.moduleId}|${r.id}`}>
                                    <button type="button" className="kaloma-lien" onClick={() => p.ouvrirFiche(r.moduleId, r.id)}>
                                      {`${moduleParId(r.moduleId).nomCourt} · ${r.code}`}
                                    </button>
                                  </li>
                                ))}
                              </ul>
                            )}
                          </td>
                        </tr>
                      )}
                    </Fragment>
                  );
                })}
              </tbody>
            </table>
          </div>
          <div className="kaloma-card">
            <GraphiqueCascade cascade={cascade} compact={p.telephone} />
          </div>
        </>
      )}
      {anomalies && <PanneauQualite anomalies={anomalies} ouvrirFiche={p.ouvrirFiche} />}
      {p.carteReglages}
    </section>
  );
}

/** Chaque période déjà envoyée, marquée quand ses chiffres d'aujourd'hui diffèrent de son dernier envoi. */
function etatPeriodesEnvoyees(tables: TablesModules, envois: readonly EnvoiDistrict[]): { code: string; periode: Periode | null; libelle: string; modifie: string | null }[] {
  const codes = [...new Set(envois.map((e) => e.periode))].sort().reverse();
  return codes.map((code) => {
    const periode = periodeDuCode(code);
    const envoi = dernierEnvoi(envois, code) as EnvoiDistrict;
    const cascade = periode ? calculerCascade(tables, periode, { inclureExemples: false }) : null;
    const change = cascade ? changementsDepuisEnvoi(envoi, cascade).length > 0 : false;
    return { code, periode, libelle: periode ? libellePeriode(periode) : code, modifie: change ? texteModifieDepuis(envoi) : null };
  });
}
