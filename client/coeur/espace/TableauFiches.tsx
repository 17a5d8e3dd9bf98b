import { memo, useCallback, useLayoutEffect, useMemo, useRef, useState } from 'react';
import { alignementParDefaut, couleurStatut, estMontantChamp, formaterMontant } from '../champs';
import type { DefinitionChamp, DefinitionModule } from '../catalogue/types';
import { Icone } from '../icones/Icone';
import { basculerTri } from './liste/listeVisible';
import type { Fiche, SensTri } from './liste/types';
import type { EmplacementsDocuments } from './types';
import { INFOBULLE_ENTETE_ALIGNER, INFOBULLE_ENTETE_TRIER, LIGNE_ENTETE, type AlignementListe, type CibleAlignement } from './alignementListe';

interface Proprietes {
  module: DefinitionModule;
  visibles: readonly Fiche[];
  devise: string;
  peutEcrire: boolean;
  selection: ReadonlySet<string>;
  setSelection(s: ReadonlySet<string>): void;
  tri: { colonne: string; sens: SensTri } | null;
  setTri(t: { colonne: string; sens: SensTri }): void;
  ouvrirFiche(f: Fiche): void;
  ouvrirEdition(f: Fiche): void;
  reglageCellule?: EmplacementsDocuments['reglageCellule'];
  alignement?: AlignementListe;
  scrollInitial: number;
}

const HAUTEUR_LIGNE_DEFAUT = 45;
const MARGE_LIGNES = 12;

const texte = (v: unknown) => (v === undefined || v === null ? '' : String(v));

function Cellule({ champ, fiche, devise, premiere, style, position, alignement }: { champ: DefinitionChamp; fiche: Fiche; devise: string; premiere: boolean; style: React.CSSProperties; position: number; alignement?: AlignementListe }) {
  const v = fiche[champ.cle];
  let contenu: React.ReactNode;
  if (champ.type === 'statut') {
    const couleur = couleurStatut(texte(v));
    contenu = texte(v) === '' ? '' : <span className={`kaloma-badge${couleur ? ` ${couleur}` : ''}`}>{texte(v)}</span>;
  } else if (estMontantChamp(champ.cle, champ.type)) {
    contenu = formaterMontant(v === '' ? 0 : v, devise);
  } else {
    contenu = texte(v);
  }
  const id = texte(fiche.id);
  // Réglages d'alignement : le style de la cellule, et la cellule visée au clic (barre allumée) ou au double clic.
  const cible = (): CibleAlignement => ({ idLigne: id, cle: champ.cle, entete: false, libelleColonne: champ.libelle, position });
  return (
    <td
      style={alignement ? alignement.styleCellule(id, champ.cle) : style}
      className={alignement?.estCiblee(id, champ.cle) ? 'kaloma-cellule-ciblee' : undefined}
      onClick={alignement ? () => alignement.cliquer(cible()) : undefined}
      onDoubleClick={alignement ? () => alignement.doubleCliquer(cible()) : undefined}
    >
      {premiere && fiche.est_exemple === true && <span className="kaloma-badge gris kaloma-badge-exemple">EXEMPLE</span>}
      {contenu}
    </td>
  );
}

interface LigneProps {
  fiche: Fiche;
  colonnes: readonly DefinitionChamp[];
  styles: readonly React.CSSProperties[];
  devise: string;
  selectionnee: boolean;
  peutEcrire: boolean;
  basculer(id: string): void;
  ouvrirFiche(f: Fiche): void;
  ouvrirEdition(f: Fiche): void;
  position: number;
  alignement?: AlignementListe;
}

const Ligne = memo(function Ligne(p: LigneProps) {
  const id = texte(p.fiche.id);
  const premiere = p.colonnes[0] ? texte(p.fiche[p.colonnes[0].cle]) : '';
  return (
    <tr className={p.selectionnee ? 'selectionnee' : undefined}>
      <td className="kaloma-col-case">
        <input type="checkbox" aria-label={`Sélectionner ${premiere || id}`} checked={p.selectionnee} onChange={() => p.basculer(id)} />
      </td>
      {p.colonnes.map((c, i) => (
        <Cellule key={c.cle} champ={c} fiche={p.fiche} devise={p.devise} premiere={i === 0} style={p.styles[i]} position={p.position} alignement={p.alignement} />
      ))}
      <td className="kaloma-col-actions">
        <div className="kaloma-actions-ligne">
          <button type="button" className="kaloma-btn kaloma-btn-petit" onClick={() => p.ouvrirFiche(p.fiche)}>
            Ouvrir
          </button>
          {p.peutEcrire && (
            <button type="button" className="kaloma-btn kaloma-btn-petit kaloma-btn-icone" aria-label="Modifier" title="Modifier" onClick={() => p.ouvrirEdition(p.fiche)}>
              <Icone nom="crayon" taille={16} />
            </button>
          )}
        </div>
      </td>
    </tr>
  );
});

/**
 * Tableau des fiches visibles. Seules les lignes proches de l'écran sont dessinées (hauteur fixe,
 * espaceurs au-dessus et au-dessous) : la page garde sa hauteur complète et son défilement naturel.
 */
export function TableauFiches(p: Proprietes) {
  const { module, visibles } = p;
  const colonnes = useMemo(
    () =>
      module.colonnes
        .slice(0, 6)
        .map((cle) => module.champs.find((c) => c.cle === cle))
        .filter((c): c is DefinitionChamp => c !== undefined),
    [module],
  );
  const { reglageCellule } = p;
  const styles = useMemo(
    () =>
      colonnes.map((c) => {
        const r = reglageCellule?.(module.id, c.cle);
        return {
          textAlign: (r?.horizontal ?? alignementParDefaut(c.cle, c.type)) as React.CSSProperties['textAlign'],
          verticalAlign: (r?.vertical ?? 'middle') as React.CSSProperties['verticalAlign'],
          padding: r?.padding,
        };
      }),
    [colonnes, reglageCellule, module.id],
  );

  const corps = useRef<HTMLTableSectionElement>(null);
  const hauteurLigne = useRef(HAUTEUR_LIGNE_DEFAUT);
  const [plage, setPlage] = useState(() => {
    const debut = Math.max(0, Math.floor(p.scrollInitial / HAUTEUR_LIGNE_DEFAUT) - MARGE_LIGNES);
    return { debut, fin: Math.min(visibles.length, debut + 60) };
  });

  const mesurer = useCallback(() => {
    const el = corps.current;
    if (!el) return;
    const ligne = el.querySelector<HTMLTableRowElement>('tr:not(.kaloma-espaceur)');
    if (ligne && ligne.offsetHeight > 0) hauteurLigne.current = ligne.offsetHeight;
    const h = hauteurLigne.current;
    const haut = el.getBoundingClientRect().top;
    const debut = Math.max(0, Math.floor(-haut / h) - MARGE_LIGNES);
    const fin = Math.min(visibles.length, Math.ceil((window.innerHeight - haut) / h) + MARGE_LIGNES);
    setPlage((pl) => (pl.debut === debut && pl.fin === Math.max(fin, debut) ? pl : { debut, fin: Math.max(fin, debut) }));
  }, [visibles.length]);

  useLayoutEffect(() => {
    mesurer();
    let attente = 0;
    const surDefilement = () => {
      if (attente) return;
      attente = requestAnimationFrame(() => {
        attente = 0;
        mesurer();
      });
    };
    window.addEventListener('scroll', surDefilement, { passive: true });
    window.addEventListener('resize', surDefilement);
    return () => {
      window.removeEventListener('scroll', surDefilement);
      window.removeEventListener('resize', surDefilement);
      cancelAnimationFrame(attente);
    };
  }, [mesurer]);

  const { selection, setSelection } = p;
  const basculer = useCallback(
    (id: string) => {
      const s = new Set(selection);
      if (s.has(id)) s.delete(id);
      else s.add(id);
      setSelection(s);
    },
    [selection, setSelection],
  );
  const toutSelectionne = visibles.length > 0 && visibles.every((f) => selection.has(texte(f.id)));
  const toutSelectionner = () => {
    if (toutSelectionne) setSelection(new Set());
    else setSelection(new Set([...selection, ...visibles.map((f) => texte(f.id))]));
  };

  const h = hauteurLigne.current;
  const fin = Math.min(plage.fin, visibles.length);
  const debut = Math.min(plage.debut, fin);
  const nbColonnes = colonnes.length + 2;

  return (
    <div className="kaloma-table-cadre kaloma-tableau-fiches">
      <table className={p.alignement?.actif ? 'kaloma-table kaloma-alignement-actif' : 'kaloma-table'}>
        <thead>
          <tr>
            <th className="kaloma-col-case">
              <input type="checkbox" aria-label="Tout sélectionner" checked={toutSelectionne} onChange={toutSelectionner} />
            </th>
            {colonnes.map((c, i) => {
              const suffixe = p.tri?.colonne === c.cle ? (p.tri.sens === 'asc' ? ' [A-Z]' : ' [Z-A]') : '';
              const al = p.alignement;
              const cible: CibleAlignement = { idLigne: LIGNE_ENTETE, cle: c.cle, entete: true, libelleColonne: c.libelle, position: 0 };
              return (
                <th
                  key={c.cle}
                  style={al ? al.styleCellule(LIGNE_ENTETE, c.cle) : { textAlign: styles[i].textAlign }}
                  aria-sort={suffixe ? (p.tri?.sens === 'asc' ? 'ascending' : 'descending') : undefined}
                  title={al ? (al.actif ? INFOBULLE_ENTETE_ALIGNER : INFOBULLE_ENTETE_TRIER) : undefined}
                  onDoubleClick={al ? () => al.doubleCliquer(cible) : undefined}
                >
                  <button
                    type="button"
                    className="kaloma-entete-tri"
                    onClick={() => {
                      // Barre d'alignement allumée : le clic vise la colonne au lieu de trier.
                      if (al?.cliquer(cible)) return;
                      p.setTri(basculerTri(c.cle, p.tri));
                    }}
                  >
                    {c.libelle}
                    {suffixe}
                  </button>
                </th>
              );
            })}
            <th className="kaloma-col-actions">Actions</th>
          </tr>
        </thead>
        <tbody ref={corps}>
          {debut > 0 && (
            <tr className="kaloma-espaceur" aria-hidden="true">
              <td colSpan={nbColonnes} style={{ height: debut * h }} />
            </tr>
          )}
          {visibles.slice(debut, fin).map((f, i) => (
            <Ligne
              position={debut + i + 1}
              alignement={p.alignement}
              key={texte(f.id)}
              fiche={f}
              colonnes={colonnes}
              styles={styles}
              devise={p.devise}
              selectionnee={selection.has(texte(f.id))}
              peutEcrire={p.peutEcrire}
              basculer={basculer}
              ouvrirFiche={p.ouvrirFiche}
              ouvrirEdition={p.ouvrirEdition}
            />
          ))}
          {fin < visibles.length && (
            <tr className="kaloma-espaceur" aria-hidden="true">
              <td colSpan={nbColonnes} style={{ height: (visibles.length - fin) * h }} />
            </tr>
          )}
        </tbody>
      </table>
    </div>
  );
}
