import { useCallback, useEffect, useState } from 'react';
import type { ProprietesFormation } from '../../coeur/socle/contratsEcrans';
import { APP } from '../../coeur/socle/constantes';
import { aujourdhuiFr } from '../../coeur/champs/dates';
import { texteErreur } from '../../coeur/hote/detection';
import { Icone } from '../../coeur/icones/Icone';
import { LigneMessage } from '../../coeur/socle/LigneMessage';
import { compterFichesFormation, lireProgressions, noterEtEnregistrer } from './depotFormation';
import { DialogueTitre } from './DialogueTitre';
import { FormulaireEvaluation } from './FormulaireEvaluation';
import { badgeModule, estReussi, referenceDiplome, type Progression } from './progression';
import { SEUIL_REUSSITE } from './questions';
import type { Titre } from './titre';
import '../ecrans/ecrans.css';
import './formation.css';

/** Écran « Formation » : progression de l'apprenant, une carte par module, évaluation et titres officiels. */
export function EcranFormation({ modules, apprenant, sEntrainer }: ProprietesFormation) {
  const [progressions, setProgressions] = useState<Record<string, Progression>>({});
  const [fichesFormation, setFichesFormation] = useState<Record<string, number>>({});
  const [message, setMessage] = useState('');
  const [evaluation, setEvaluation] = useState<string | null>(null);
  const [titre, setTitre] = useState<Titre | null>(null);

  const recharger = useCallback(async () => {
    try {
      const [p, c] = await Promise.all([lireProgressions(apprenant), compterFichesFormation(modules)]);
      setProgressions(p);
      setFichesFormation(c);
    } catch (e) {
      setMessage(`Lecture de la formation impossible : ${texteErreur(e)}`);
    }
  }, [apprenant, modules]);

  useEffect(() => {
    void recharger();
  }, [recharger]);

  const reussis = modules.filter((m) => estReussi(progressions[m.id])).length;
  const moduleEvalue = modules.find((m) => m.id === evaluation);

  const noter = async (reponses: readonly (number | undefined)[], questions: Parameters<typeof noterEtEnregistrer>[0]) => {
    if (!moduleEvalue) return false;
    try {
      const r = await noterEtEnregistrer(questions, reponses, {
        apprenant,
        moduleId: moduleEvalue.id,
        moduleNom: moduleEvalue.nom,
        aujourdhui: aujourdhuiFr(),
        maintenantMs: Date.now(),
      });
      setMessage(r.message);
      if (!r.ok) return false;
      setEvaluation(null);
      await recharger();
      return true;
    } catch (e) {
      setMessage(`Enregistrement de l'évaluation impossible : ${texteErreur(e)}`);
      return false;
    }
  };

  const ouvrirCertificat = (nomModule: string, p: Progression) =>
    setTitre({
      typeTitre: 'certificat',
      apprenant,
      moduleNom: nomModule,
      note: p.note,
      dateReussite: p.date_reussite ?? '',
      dateDelivrance: p.date_delivrance ?? '',
      reference: p.reference ?? '',
    });

  const ouvrirDiplome = () => {
    const jour = aujourdhuiFr();
    setTitre({ typeTitre: 'diplome', apprenant, dateReussite: jour, dateDelivrance: jour, reference: referenceDiplome(Date.now()) });
  };

  return (
    <section className="kaloma-ecran kaloma-formation">
      <h2>{`Formation officielle — ${APP.nom}`}</h2>
      <p className="kaloma-sans-marge">
        Apprenant : <strong>{apprenant}</strong> · Progression :{' '}
        <strong>{`${reussis} module(s) réussi(s) sur ${modules.length}`}</strong>
        {` (seuil de réussite : ${SEUIL_REUSSITE}/20).`}
      </p>
      {message && <LigneMessage message={message} fermer={() => setMessage('')} />}
      {moduleEvalue && (
        <FormulaireEvaluation key={moduleEvalue.id} module={moduleEvalue} annuler={() => setEvaluation(null)} noter={noter} />
      )}
      <div className="kaloma-formation-modules">
        {modules.map((m) => {
          const p = progressions[m.id];
          const badge = badgeModule(p);
          return (
            <article key={m.id} className="kaloma-card kaloma-formation-carte" aria-label={m.nom}>
              <div className="kaloma-formation-carte-tete">
                <strong>{m.nom}</strong>
                <span className={`kaloma-badge ${badge.couleur}`}>{badge.texte}</span>
              </div>
              <p className="kaloma-sans-marge">
                {`Exercice guidé sur « ${m.objetCentral} » · Fiches d'entraînement créées : `}
                <strong>{fichesFormation[m.id] ?? 0}</strong>
                {' · Note : '}
                <strong>{p?.note !== undefined ? `${p.note}/20` : 'À évaluer'}</strong>
              </p>
              <div className="kaloma-formation-actions">
                <button type="button" className="kaloma-btn primaire" onClick={() => sEntrainer(m.id)}>
                  <Icone nom="formation" taille={18} />
                  S'entraîner en mode formation
                </button>
                <button
                  type="button"
                  className="kaloma-btn"
                  onClick={() => {
                    setMessage('');
                    setEvaluation(m.id);
                    window.scrollTo?.(0, 0);
                  }}
                >
                  Passer l'évaluation (/20)
                </button>
                {p && estReussi(p) && (
                  <button type="button" className="kaloma-btn" onClick={() => ouvrirCertificat(m.nom, p)}>
                    <Icone nom="certificat" taille={18} />
                    Certificat officiel
                  </button>
                )}
              </div>
            </article>
          );
        })}
      </div>
      {modules.length > 0 && reussis === modules.length && (
        <article className="kaloma-card kaloma-formation-diplome">
          <strong>Diplôme officiel KALOMA de fin de formation acquis</strong>
          <p className="kaloma-sans-marge">{`Tous les ${modules.length} modules ont atteint le seuil de ${SEUIL_REUSSITE}/20.`}</p>
          <div className="kaloma-formation-actions">
            <button type="button" className="kaloma-btn primaire" onClick={ouvrirDiplome}>
              <Icone nom="diplome" taille={18} />
              Ouvrir le diplôme officiel KALOMA
            </button>
          </div>
        </article>
      )}
      {titre && <DialogueTitre titre={titre} fermer={() => setTitre(null)} surMessage={setMessage} />}
    </section>
  );
}
