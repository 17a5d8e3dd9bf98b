import { useRef, useState } from 'react';
import { Icone } from '../icones/Icone';
import { exporterCsv, importerCsv } from './csv/actions';
import type { Fiche } from './liste/types';
import type { ContexteModule, EmplacementsDocuments } from './types';

interface Proprietes {
  ctx: ContexteModule;
  visibles: readonly Fiche[];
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
  const fermer = () => p.setOuverts(false);

  const surFichier = async (e: React.ChangeEvent<HTMLInputElement>) => {
    const choisi = e.target.files?.[0];
    e.target.value = '';
    if (!choisi) return;
    setImportEnCours(true);
    try {
      const r = await importerCsv(p.ctx, choisi, p.peutEcrire, p.setMessage);
      if (r.importees !== null) await p.apresImport();
      p.setMessage(r.message);
    } finally {
      setImportEnCours(false);
    }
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
    </div>
  );
}
