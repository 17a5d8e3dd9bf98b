import { useCallback, useRef, useState } from 'react';
import { Icone } from '../icones/Icone';
import { enregistrerProblemes, exporterCsv, importerLignes, preparerImport } from './csv/actions';
import type { ApercuImport } from './csv/import';
import { DialogueImport } from './DialogueImport';
import type { Fiche } from './liste/types';
import type { ContexteModule, EmplacementsDocuments } from './types';

interface Proprietes {
  ctx: ContexteModule;
  visibles: readonly Fiche[];
  /** Toutes les fiches du module (doublons de code à l'import). */
  fiches: readonly Fiche[];
  peutEcrire: boolean;
  ouverts: boolean;
  setOuverts(ouverts: boolean): void;
  setMessage(message: string): void;
  apresImport(): Promise<void>;
  documents?: EmplacementsDocuments;
}

/** Outils de la liste : en rangée, ou derrière « Outils » sur téléphone. */
export function OutilsListe(p: Proprietes) {
  const fichier = useRef<HTMLInputElement>(null);
  const [importEnCours, setImportEnCours] = useState(false);
  const [apercu, setApercu] = useState<{ nomFichier: string; apercu: ApercuImport } | null>(null);
  const fermer = () => p.setOuverts(false);
  const { ctx, setMessage, apresImport } = p;

  const surFichier = async (e: React.ChangeEvent<HTMLInputElement>) => {
    const choisi = e.target.files?.[0];
    e.target.value = '';
    if (!choisi) return;
    setImportEnCours(true);
    setMessage('Lecture du fichier CSV…');
    try {
      const r = await preparerImport(ctx, choisi, p.peutEcrire, p.fiches);
      if (!r.ok) {
        setMessage(r.message);
        return;
      }
      setMessage('');
      setApercu({ nomFichier: choisi.name, apercu: r });
    } finally {
      setImportEnCours(false);
    }
  };

  const annulerImport = useCallback(() => {
    setApercu(null);
    setMessage('Import CSV annulé : aucune ligne enregistrée.');
  }, [setMessage]);

  const importer = async (avecIncompletes: boolean, progression: (message: string) => void) => {
    if (!apercu) return;
    const lignes = apercu.apercu.lignes.filter((l) => avecIncompletes || !l.aProbleme);
    const r = await importerLignes(ctx, lignes, progression);
    setApercu(null);
    if (r.importees > 0) await apresImport();
    setMessage(r.message);
  };

  return (
    <div className="kaloma-outils kaloma-no-print">
      <button
        type="button"
        className={`kaloma-btn kaloma-phone-only kaloma-outils-bascule${p.ouverts ? ' primaire' : ''}`}
        aria-expanded={p.ouverts}
        onClick={() => p.setOuverts(!p.ouverts)}
      >
        Outils {p.ouverts ? '▴' : '▾'}
      </button>
      <div className={`kaloma-outils-rangee${p.ouverts ? ' ouverte' : ''}`}>
        {p.peutEcrire && (
          <>
            <button
              type="button"
              className="kaloma-btn"
              disabled={importEnCours}
              onClick={() => {
                fermer();
                fichier.current?.click();
              }}
            >
              <Icone nom="importer" taille={18} /> Importer CSV
            </button>
            <input
              ref={fichier}
              type="file"
              accept=".csv,text/csv"
              hidden
              aria-label="Fichier CSV à importer"
              onChange={surFichier}
            />
          </>
        )}
        <button
          type="button"
          className="kaloma-btn"
          disabled={p.visibles.length === 0}
          onClick={async () => {
            fermer();
            p.setMessage(await exporterCsv(p.ctx.module, p.visibles));
          }}
        >
          <Icone nom="exporter" taille={18} /> CSV
        </button>
        {p.documents?.outilsListe?.({ module: p.ctx.module, visibles: p.visibles, fermerOutils: fermer, setMessage: p.setMessage })}
      </div>
      {apercu && (
        <DialogueImport
          nomFichier={apercu.nomFichier}
          apercu={apercu.apercu}
          importer={importer}
          enregistrerProblemes={() => enregistrerProblemes(ctx.module, apercu.apercu.problemes)}
          annuler={annulerImport}
        />
      )}
    </div>
  );
}
