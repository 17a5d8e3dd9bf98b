import { useCallback, useEffect, useLayoutEffect, useRef, useState } from 'react';
import { Icone } from '../../coeur/icones/Icone';
import { aujourdhuiFr } from '../../coeur/champs/dates';
import {
  celluleHorizontale,
  enteteHorizontale,
  imagesSignature,
  largeursApplicables,
  identiteEntete,
  lignesMentions,
  lignesSignataire,
  logoApplicable,
} from '../pdf/contenuCommun';
import { libelleCourtOrientation, libelleOrientation, motOrientation, PADDING_CSS, densiteSure } from '../pdf/geometrie';
import type { DocumentA4, Orientation, TypeDocument } from '../pdf/types';
import { echelleAjustee, echelleZoom, nombrePages, pourcentage, tailleCadre, tailleFeuille, tranchePage } from './mesures';
import './apercu.css';

export interface ProprietesApercuA4 extends Omit<DocumentA4, 'dateDocument' | 'signable' | 'orientation'> {
  dateDocument?: string;
  signable?: boolean;
  orientation: Orientation;
  typeDocument: TypeDocument;
  onChangerOrientation: (o: Orientation) => void;
  onImprimer: () => Promise<unknown>;
  onTelechargerPdf: () => Promise<unknown>;
  onPartager?: () => void;
  onFermer: () => void;
}

const CHOIX: Orientation[] = ['portrait', 'landscape'];

function Feuille({ p, page, pages }: { p: ProprietesApercuA4; page: number; pages: number }) {
  const doc: DocumentA4 = { ...p, dateDocument: p.dateDocument ?? aujourdhuiFr(), signable: p.signable ?? true };
  const densite = densiteSure(p.densiteTableau);
  const [debut, fin] = tranchePage(page, p.orientation);
  const { nom, niveaux } = identiteEntete(p.structure);
  const logo = logoApplicable(p.structure);
  const sig = lignesSignataire(doc);
  const images = imagesSignature(p.structure);
  const fiche = p.typeDocument === 'fiche';
  const largeurs = largeursApplicables(p);
  return (
    <>
      <div className="kaloma-apercu-bande" />
      <div className="kaloma-apercu-entete">
        <div>
          {nom && <div className="kaloma-apercu-organisme">{nom}</div>}
          {niveaux.map((n, i) => (
            <div key={i} className="kaloma-apercu-niveau">{n}</div>
          ))}
        </div>
        <div className="kaloma-apercu-logo">{logo && <img src={logo} alt="Logo entreprise" />}</div>
        <div className="kaloma-apercu-mentions">
          {lignesMentions(doc).map((l, i) => (
            <div key={i}>{l}</div>
          ))}
          <div>Format : {libelleCourtOrientation(p.orientation)}</div>
        </div>
      </div>
      <div className="kaloma-apercu-titre">{p.titre}</div>
      <div className="kaloma-apercu-sous-titre">
        Format {libelleOrientation(p.orientation)} ({p.orientation === 'landscape' ? '297 × 210 mm' : '210 × 297 mm'})
        {p.entetes.length > 0 && ` · ${p.entetes.length} colonnes`}
      </div>
      {p.entetes.length > 0 && (
        <table className={fiche ? 'kaloma-apercu-table fiche' : 'kaloma-apercu-table'}>
          {largeurs && (
            <colgroup>
              {largeurs.map((l, i) => (
                <col key={i} style={{ width: l }} />
              ))}
            </colgroup>
          )}
          <thead>
            <tr>
              {p.entetes.map((t, c) => {
                const a = p.alignementsEntetes?.[c];
                return (
                  <th key={c} style={{ textAlign: enteteHorizontale(doc, c), verticalAlign: a?.v ?? 'middle', padding: PADDING_CSS[a?.pad ?? densite] }}>
                    {t}
                  </th>
                );
              })}
            </tr>
          </thead>
          <tbody>
            {p.lignes.slice(debut, fin).map((ligne, i) => {
              const r = debut + i;
              return (
                <tr key={r}>
                  {p.entetes.map((_, c) => {
                    const a = p.alignementsCellules?.[r]?.[c];
                    return (
                      <td key={c} style={{ textAlign: celluleHorizontale(doc, r, c), verticalAlign: a?.v ?? 'middle', padding: PADDING_CSS[a?.pad ?? densite] }}>
                        {ligne[c] ?? ''}
                      </td>
                    );
                  })}
                </tr>
              );
            })}
          </tbody>
        </table>
      )}
      {page === pages && doc.signable && (
        <div className="kaloma-apercu-signature">
          <div className="kaloma-apercu-fait">{sig.faitA}</div>
          <div className="kaloma-apercu-fonction">{sig.fonction}</div>
          {images.signature || images.cachet ? (
            <>
              <div className="kaloma-apercu-images">
                {images.signature && <img className="sig" src={images.signature} alt="Signature" />}
                {images.cachet && <img className="cachet" src={images.cachet} alt="Cachet" />}
              </div>
              <div className="kaloma-apercu-importee">Signature importée</div>
            </>
          ) : (
            <div className="kaloma-apercu-place">Signature et cachet</div>
          )}
          {(p.structure.signataireNom ?? '').trim() !== '' && <div className="kaloma-apercu-identite">{sig.identite}</div>}
        </div>
      )}
      <div className="kaloma-apercu-pied-zone">
        <div className="kaloma-apercu-pied">
          <span>{p.structure.nomOrganisme}</span>
          <strong>
            {libelleCourtOrientation(p.orientation)} · Page {page} / {pages}
          </strong>
        </div>
      </div>
    </>
  );
}

export function ApercuA4(p: ProprietesApercuA4) {
  const pages = nombrePages(p.lignes.length, p.orientation);
  const [page, setPage] = useState(1);
  const [echelle, setEchelle] = useState(1);
  const [ajuster, setAjuster] = useState(true);
  const [pleinEcran, setPleinEcran] = useState(false);
  const [statut, setStatut] = useState('');
  const [hauteurContenu, setHauteurContenu] = useState(0);
  const scene = useRef<HTMLDivElement>(null);
  const feuille = useRef<HTMLDivElement>(null);
  const retour = useRef<HTMLButtonElement>(null);
  const { onFermer } = p;

  // Un changement d'orientation ou de titre ramène à la page 1 en mode ajusté.
  const [repere, setRepere] = useState(`${p.orientation}|${p.titre}`);
  if (repere !== `${p.orientation}|${p.titre}`) {
    setRepere(`${p.orientation}|${p.titre}`);
    setPage(1);
    setAjuster(true);
  }
  const pageAffichee = Math.min(page, pages);

  useEffect(() => {
    retour.current?.focus();
  }, []);

  useEffect(() => {
    const touche = (e: KeyboardEvent) => {
      if (e.key === 'Escape') {
        e.preventDefault();
        onFermer();
      }
    };
    window.addEventListener('keydown', touche);
    return () => window.removeEventListener('keydown', touche);
  }, [onFermer]);

  const mesurer = useCallback(() => {
    if (feuille.current) setHauteurContenu(feuille.current.offsetHeight);
    if (ajuster && scene.current) {
      const e = echelleAjustee(scene.current.clientWidth, tailleFeuille(p.orientation).largeur);
      setEchelle((courante) => (Math.abs(e - courante) > 0.004 ? e : courante));
    }
  }, [ajuster, p.orientation]);

  useLayoutEffect(() => {
    mesurer();
  });

  useEffect(() => {
    const observateur = new ResizeObserver(() => mesurer());
    if (scene.current) observateur.observe(scene.current);
    if (feuille.current) observateur.observe(feuille.current);
    window.addEventListener('resize', mesurer);
    return () => {
      observateur.disconnect();
      window.removeEventListener('resize', mesurer);
    };
  }, [mesurer]);

  const executer = async (texte: string, action: () => Promise<unknown>) => {
    setStatut(texte);
    try {
      await action();
    } finally {
      setStatut('');
    }
  };

  const mot = motOrientation(p.orientation);
  const f = tailleFeuille(p.orientation);
  const cadre = tailleCadre(p.orientation, echelle, hauteurContenu);
  const occupe = statut !== '';

  return (
    <div className="kaloma-modal-backdrop kaloma-apercu-fond kaloma-no-print">
      <div
        className={pleinEcran ? 'kaloma-apercu plein-ecran' : 'kaloma-apercu'}
        role="dialog"
        aria-modal="true"
        aria-label={`Aperçu A4 : ${p.titre}`}
      >
        <div className="kaloma-apercu-haut">
          <button ref={retour} type="button" className="kaloma-btn" aria-label="Retour — Fermer l'aperçu et revenir" onClick={onFermer}>
            <Icone nom="chevron-gauche" taille={18} />
            Retour
          </button>
          <div className="kaloma-apercu-nom" title={p.titre}>
            {p.titre}
          </div>
          <div role="radiogroup" aria-label="Orientation A4" className="kaloma-apercu-orientation">
            {CHOIX.map((o) => (
              <button
                key={o}
                type="button"
                role="radio"
                aria-checked={p.orientation === o}
                className={p.orientation === o ? 'kaloma-btn primaire' : 'kaloma-btn'}
                onClick={() => p.onChangerOrientation(o)}
              >
                {motOrientation(o)}
              </button>
            ))}
          </div>
        </div>
        <div className="kaloma-apercu-zoom">
          <button type="button" className="kaloma-btn" aria-label="Zoom arrière" onClick={() => { setAjuster(false); setEchelle((e) => echelleZoom(e, -1)); }}>
            −
          </button>
          <span className="kaloma-apercu-pourcentage">{pourcentage(echelle)}</span>
          <button type="button" className="kaloma-btn" aria-label="Zoom avant" onClick={() => { setAjuster(false); setEchelle((e) => echelleZoom(e, 1)); }}>
            +
          </button>
          <button type="button" className={ajuster ? 'kaloma-btn primaire' : 'kaloma-btn'} aria-pressed={ajuster} onClick={() => setAjuster(true)}>
            Ajuster
          </button>
          <button type="button" className={pleinEcran ? 'kaloma-btn primaire' : 'kaloma-btn'} aria-pressed={pleinEcran} onClick={() => setPleinEcran((v) => !v)}>
            {pleinEcran ? 'Réduire' : 'Plein écran'}
          </button>
          <span className="kaloma-apercu-pages">
            <button type="button" className="kaloma-btn" disabled={pageAffichee <= 1} onClick={() => setPage(pageAffichee - 1)}>
              Préc.
            </button>
            <span>
              Page {pageAffichee} / {pages}
            </span>
            <button type="button" className="kaloma-btn" disabled={pageAffichee >= pages} onClick={() => setPage(pageAffichee + 1)}>
              Suiv.
            </button>
          </span>
        </div>
        {/* Zone défilante atteignable au clavier (flèches) quand la page déborde. */}
        <div className="kaloma-apercu-scene" ref={scene} tabIndex={0} role="region" aria-label="Page de l'aperçu">
          <div className="kaloma-apercu-cadre" style={{ width: cadre.largeur, height: cadre.hauteur }}>
            <div
              ref={feuille}
              className={`kaloma-apercu-feuille ${p.orientation}`}
              style={{ width: f.largeur, minHeight: f.hauteur, transform: `scale(${echelle})` }}
              data-testid="feuille-a4"
            >
              <Feuille p={p} page={pageAffichee} pages={pages} />
            </div>
          </div>
        </div>
        <div className="kaloma-apercu-bas">
          <span className="kaloma-apercu-statut" role="status" aria-live="polite">
            {statut}
          </span>
          <button type="button" className="kaloma-btn" disabled={occupe} onClick={() => executer(`Préparation de l'impression A4 ${mot}…`, p.onImprimer)}>
            <Icone nom="imprimer" taille={18} />
            Imprimer
          </button>
          <button type="button" className="kaloma-btn primaire" disabled={occupe} onClick={() => executer(`Génération du PDF A4 ${mot}…`, p.onTelechargerPdf)}>
            <Icone nom="exporter" taille={18} />
            PDF ({mot})
          </button>
          {p.onPartager && (
            <button type="button" className="kaloma-btn" disabled={occupe} onClick={p.onPartager}>
              <Icone nom="partage" taille={18} />
              Partager
            </button>
          )}
        </div>
      </div>
    </div>
  );
}
