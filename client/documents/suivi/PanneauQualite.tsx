import { useMemo, useState } from 'react';
import { moduleParId } from '../../coeur/catalogue/modules';
import { REGLE_CORRESPONDANCE } from '../../coeur/suivi/liens';
import { compterAnomalies, LIBELLES_ANOMALIES, ORDRE_ANOMALIES, type Anomalie, type TypeAnomalie } from '../../coeur/suivi/qualite';

// Au-delà, la liste reste lisible : les suivantes apparaissent au fil des corrections ou par filtre.
const LIGNES_MAX = 200;

/** Qualité des données : chaque fiche que la cascade ne peut pas compter, avec de quoi l'ouvrir et la corriger. */
export function PanneauQualite({ anomalies, ouvrirFiche }: { anomalies: readonly Anomalie[]; ouvrirFiche: (moduleId: string, id: string) => void }) {
  const [filtre, setFiltre] = useState<TypeAnomalie | 'TOUS'>('TOUS');
  const comptes = useMemo(() => compterAnomalies(anomalies), [anomalies]);
  const visibles = filtre === 'TOUS' ? anomalies : anomalies.filter((a) => a.type === filtre);
  return (
    <section className="kaloma-card kaloma-suivi-qualite" aria-label="Qualité des données">
      <h3>{`Qualité des données (${anomalies.length})`}</h3>
      {anomalies.length === 0 ? (
        <p className="kaloma-muted kaloma-sans-marge">Aucune anomalie : toutes les fiches sont datées, liées et sans doublon.</p>
      ) : (
        <>
          <p className="kaloma-muted kaloma-sans-marge">
            Ces fiches manquent aux chiffres ou les faussent. Ouvrez-les pour les corriger. {REGLE_CORRESPONDANCE}
          </p>
          <div className="kaloma-suivi-filtres" role="group" aria-label="Filtrer les anomalies">
            <button type="button" className="kaloma-btn" aria-pressed={filtre === 'TOUS'} onClick={() => setFiltre('TOUS')}>
              Toutes <span className="kaloma-badge gris">{anomalies.length}</span>
            </button>
            {ORDRE_ANOMALIES.filter((t) => comptes[t] > 0).map((t) => (
              <button key={t} type="button" className="kaloma-btn" aria-pressed={filtre === t} onClick={() => setFiltre(t)}>
                {LIBELLES_ANOMALIES[t]} <span className="kaloma-badge gris">{comptes[t]}</span>
              </button>
            ))}
          </div>
          <ul aria-label="Anomalies">
            {visibles.slice(0, LIGNES_MAX).map((a, i) => (
              <li key={`${a.type}|${a.fiche.moduleId}|${a.fiche.id}|${i}`}>
                <button type="button" className="kaloma-lien" onClick={() => ouvrirFiche(a.fiche.moduleId, a.fiche.id)}>
                  {`${moduleParId(a.fiche.moduleId).nomCourt} · ${a.fiche.code}`}
                </button>
                {` — ${LIBELLES_ANOMALIES[a.type]} : ${a.detail}`}
              </li>
            ))}
          </ul>
          {visibles.length > LIGNES_MAX && <p className="kaloma-muted kaloma-sans-marge">{`… et ${visibles.length - LIGNES_MAX} autre(s) : filtrez par type.`}</p>}
        </>
      )}
    </section>
  );
}
