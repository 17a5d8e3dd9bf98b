import { useCallback, useEffect, useMemo, useState } from 'react';
import { moduleParId } from '../../coeur/catalogue/modules';
import { numeroJourLocal, texteJour } from '../../coeur/suivi/jours';
import { REGLE_CORRESPONDANCE } from '../../coeur/suivi/liens';
import {
  calculerRelances,
  compterParMotif,
  compterParNiveau,
  DELAIS,
  LIBELLES_MOTIFS,
  LIBELLES_NIVEAUX,
  ORDRE_MOTIFS,
  ORDRE_NIVEAUX,
  type LigneRelance,
  type MotifRelance,
  type NiveauRelance,
} from '../../coeur/suivi/relances';
import { Icone } from '../../coeur/icones/Icone';
import { LigneMessage } from '../../coeur/socle/LigneMessage';
import { exporterDocumentPdf } from '../pdf/export';
import { documentRelances, nomFichierRelances, texteRappel, texteRetard } from './documentsSuivi';
import { ouvrirRappel } from './rappel';
import type { ProprietesEcranSuivi } from './types';
import { enregistrerSeuilPerdueDeVue, lireSeuilPerdueDeVue } from './donnees';
import { useTablesSuivi } from './useTablesSuivi';
import '../ecrans/ecrans.css';
import './suivi.css';

type Filtre = MotifRelance | 'TOUS';

const CLASSES_NIVEAUX: Readonly<Record<NiveauRelance, string>> = { a_faire: 'gris', en_retard: 'orange', perdue_de_vue: 'rouge' };

/** Liste de relances du jour : filtres par motif, ouverture de la fiche, PDF pour l'équipe communautaire, rappel WhatsApp. */
export function EcranRelances(p: ProprietesEcranSuivi) {
  const [message, setMessage] = useState('');
  const [filtre, setFiltre] = useState<Filtre>('TOUS');
  const [niveau, setNiveau] = useState<NiveauRelance | 'TOUS'>('TOUS');
  const [seuil, setSeuil] = useState<number>(DELAIS.perdueDeVueJours);
  const [exemples, setExemples] = useState(false);
  const [occupe, setOccupe] = useState(false);
  const tables = useTablesSuivi(useCallback((m: string) => setMessage(m), []), p.tablesCollaborateur);
  const aujourdhui = numeroJourLocal(new Date());
  const dateFr = texteJour(aujourdhui);

  // Le réglage vit dans la base du poste maître ; un collaborateur garde le seuil par défaut.
  const peutRegler = p.permissions.peutGererParametres && !p.modeCollaborateur;
  useEffect(() => {
    if (!p.modeCollaborateur) lireSeuilPerdueDeVue().then(setSeuil, () => undefined);
  }, [p.modeCollaborateur]);
  const resultat = useMemo(
    () => (tables ? calculerRelances(tables, aujourdhui, { inclureExemples: exemples, seuilPerdueDeVue: seuil }) : null),
    [tables, aujourdhui, exemples, seuil],
  );
  const comptes = useMemo(() => compterParMotif(resultat?.lignes ?? []), [resultat]);
  const niveaux = useMemo(() => compterParNiveau(resultat?.lignes ?? []), [resultat]);
  const visibles = useMemo(
    () => (resultat?.lignes ?? []).filter((l) => (filtre === 'TOUS' || l.motif === filtre) && (niveau === 'TOUS' || l.niveau === niveau)),
    [resultat, filtre, niveau],
  );

  const changerSeuil = async (texte: string) => {
    const n = Number(texte);
    if (!Number.isInteger(n) || n < 1 || n > 365) {
      setMessage('Seuil « perdue de vue » : un nombre entier de jours entre 1 et 365.');
      return;
    }
    setSeuil(n);
    try {
      setMessage((await enregistrerSeuilPerdueDeVue(n, p.compte?.identifiant || 'proprietaire')).message);
    } catch (e) {
      setMessage(`Erreur inattendue : ${e instanceof Error ? e.message : String(e)}`);
    }
  };

  const imprimer = async () => {
    if (occupe) return;
    setOccupe(true);
    try {
      const doc = documentRelances(visibles, p.structure, dateFr, filtre === 'TOUS' ? '' : LIBELLES_MOTIFS[filtre]);
      const r = await exporterDocumentPdf(doc, nomFichierRelances(dateFr));
      setMessage(r.ok ? `Liste de relances PDF (A4 paysage) : ${r.message}` : r.message);
    } catch (e) {
      setMessage(`Erreur export PDF : ${e instanceof Error ? e.message : String(e)}`);
    } finally {
      setOccupe(false);
    }
  };

  const rappeler = async (l: LigneRelance) => setMessage(await ouvrirRappel(texteRappel(l, p.structure.nomOrganisme)));

  return (
    <section className="kaloma-ecran kaloma-suivi" aria-label="Relances">
      <div className="kaloma-ecran-tete">
        <div>
          <h2>{`Relances du ${dateFr}`}</h2>
          <p className="kaloma-muted kaloma-sans-marge">Ce qui est dû ou en retard aujourd'hui, calculé à partir des cinq registres.</p>
        </div>
        <button type="button" className="kaloma-btn primaire" onClick={() => void imprimer()} disabled={occupe || !resultat} aria-busy={occupe}>
          <Icone nom="imprimer" taille={18} />
          Imprimer la liste (PDF A4)
        </button>
      </div>
      {message && <LigneMessage message={message} fermer={() => setMessage('')} />}
      {p.telephone ? (
        <label className="kaloma-champ">
          <span className="kaloma-label">Motif</span>
          <select className="kaloma-input" value={filtre} onChange={(e) => setFiltre(e.target.value as Filtre)}>
            <option value="TOUS">{`Toutes les relances (${resultat?.lignes.length ?? 0})`}</option>
            {ORDRE_MOTIFS.map((m) => (
              <option key={m} value={m}>{`${LIBELLES_MOTIFS[m]} (${comptes[m]})`}</option>
            ))}
          </select>
        </label>
      ) : (
      <div className="kaloma-suivi-filtres" role="group" aria-label="Filtrer par motif">
        <button type="button" className="kaloma-btn" aria-pressed={filtre === 'TOUS'} onClick={() => setFiltre('TOUS')}>
          Toutes <span className="kaloma-badge gris">{resultat?.lignes.length ?? 0}</span>
        </button>
        {ORDRE_MOTIFS.map((m) => (
          <button key={m} type="button" className="kaloma-btn" aria-pressed={filtre === m} onClick={() => setFiltre(m)} disabled={comptes[m] === 0 && filtre !== m}>
            {LIBELLES_MOTIFS[m]} <span className="kaloma-badge gris">{comptes[m]}</span>
          </button>
        ))}
      </div>
      )}
      <div className="kaloma-suivi-filtres" role="group" aria-label="Filtrer par niveau">
        <button type="button" className="kaloma-btn" aria-pressed={niveau === 'TOUS'} onClick={() => setNiveau('TOUS')}>
          Tous les niveaux
        </button>
        {ORDRE_NIVEAUX.map((n) => (
          <button key={n} type="button" className="kaloma-btn" aria-pressed={niveau === n} onClick={() => setNiveau(n)}>
            {LIBELLES_NIVEAUX[n]} <span className={`kaloma-badge ${CLASSES_NIVEAUX[n]}`}>{niveaux[n]}</span>
          </button>
        ))}
      </div>
      <div className="kaloma-suivi-periode">
        <label className="kaloma-suivi-case">
          <input type="checkbox" checked={exemples} onChange={(e) => setExemples(e.target.checked)} />
          Inclure les fiches d'exemple
        </label>
        <label className="kaloma-suivi-case">
          Perdue de vue à partir de
          <select className="kaloma-input kaloma-suivi-seuil" value={seuil} disabled={!peutRegler} onChange={(e) => void changerSeuil(e.target.value)} aria-label="Perdue de vue à partir de (jours de retard)">
            {[...new Set([7, 14, 21, 28, 30, 60, 90, seuil])].sort((a, b) => a - b).map((j) => (
              <option key={j} value={j}>{`${j} jours de retard`}</option>
            ))}
          </select>
        </label>
        <span className="kaloma-muted">d'un rendez-vous ou d'un renouvellement manqué (les examens et résultats attendus restent « en retard »)</span>
      </div>
      {!resultat ? (
        <p className="kaloma-muted">Calcul des relances...</p>
      ) : visibles.length === 0 ? (
        <p className="kaloma-card">Aucune relance pour ce filtre aujourd'hui.</p>
      ) : (
        <ul className="kaloma-suivi-liste" aria-label="Relances du jour">
          {visibles.map((l) => (
            <li key={`${l.motif}|${l.fiche.moduleId}|${l.fiche.id}`} className="kaloma-card kaloma-suivi-ligne">
              <div className="kaloma-suivi-ligne-texte">
              <div className="kaloma-suivi-ligne-tete">
                <strong className="kaloma-mono">{l.code}</strong>
                <span className="kaloma-badge gris">{LIBELLES_MOTIFS[l.motif]}</span>
                <span className={`kaloma-badge ${CLASSES_NIVEAUX[l.niveau]}`} title="Jours de retard">
                  {`${LIBELLES_NIVEAUX[l.niveau]} · ${texteRetard(l.joursRetard)}`}
                </span>
                {l.lienNonReconnu && <span className="kaloma-badge orange">Lien non reconnu</span>}
              </div>
              <p className="kaloma-sans-marge">{l.raison}</p>
              </div>
              <div className="kaloma-suivi-actions">
                <button type="button" className="kaloma-btn" onClick={() => p.ouvrirFiche(l.fiche.moduleId, l.fiche.id)}>
                  <Icone nom="dossier" taille={18} />
                  {`Ouvrir ${l.fiche.code}`}
                  <span className="kaloma-sr-only">{` (${moduleParId(l.fiche.moduleId).nomCourt})`}</span>
                </button>
                <button type="button" className="kaloma-btn" onClick={() => void rappeler(l)}>
                  <Icone nom="partage" taille={18} />
                  Rappel WhatsApp
                </button>
              </div>
            </li>
          ))}
        </ul>
      )}
      {resultat && (resultat.nonReconnus.length > 0 || resultat.datesIllisibles.length > 0) && (
        <details className="kaloma-card kaloma-suivi-anomalies">
          <summary>{`Liens non reconnus (${resultat.nonReconnus.length}) et dates illisibles (${resultat.datesIllisibles.length})`}</summary>
          <p className="kaloma-muted">{REGLE_CORRESPONDANCE}</p>
          <ul>
            {resultat.nonReconnus.map((n) => (
              <li key={`n|${n.moduleId}|${n.id}`}>
                <button type="button" className="kaloma-lien" onClick={() => p.ouvrirFiche(n.moduleId, n.id)}>
                  {`${moduleParId(n.moduleId).nomCourt} · ${n.code}`}
                </button>
                {` : « ${n.texte} » ne correspond à aucun dossier`}
              </li>
            ))}
            {resultat.datesIllisibles.map((n) => (
              <li key={`d|${n.moduleId}|${n.id}`}>
                <button type="button" className="kaloma-lien" onClick={() => p.ouvrirFiche(n.moduleId, n.id)}>
                  {`${moduleParId(n.moduleId).nomCourt} · ${n.code}`}
                </button>
                {' : date vide ou impossible, fiche écartée du calcul'}
              </li>
            ))}
          </ul>
        </details>
      )}
    </section>
  );
}
