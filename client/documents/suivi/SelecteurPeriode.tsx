import { useId } from 'react';
import type { Periode } from '../../coeur/suivi/periodes';

const MOIS = ['Janvier', 'Février', 'Mars', 'Avril', 'Mai', 'Juin', 'Juillet', 'Août', 'Septembre', 'Octobre', 'Novembre', 'Décembre'];

/** Choix d'un mois ou d'un trimestre civil. */
export function SelecteurPeriode({ periode, changer }: { periode: Periode; changer(p: Periode): void }) {
  const id = useId();
  const valeur = periode.type === 'mois' ? periode.mois : periode.trimestre;
  const annee = (texte: string) => {
    const a = Number(texte);
    if (Number.isInteger(a) && a >= 1900 && a <= 2100) changer({ ...periode, annee: a });
  };
  return (
    <div className="kaloma-suivi-selecteur">
      <div className="kaloma-champ">
        <label className="kaloma-label" htmlFor={`${id}-type`}>
          Type de période
        </label>
        <select
          id={`${id}-type`}
          className="kaloma-input"
          value={periode.type}
          onChange={(e) =>
            changer(
              e.target.value === 'mois'
                ? { type: 'mois', annee: periode.annee, mois: periode.type === 'trimestre' ? (periode.trimestre - 1) * 3 + 1 : periode.mois }
                : { type: 'trimestre', annee: periode.annee, trimestre: periode.type === 'mois' ? Math.ceil(periode.mois / 3) : periode.trimestre },
            )
          }
        >
          <option value="mois">Mois</option>
          <option value="trimestre">Trimestre</option>
        </select>
      </div>
      <div className="kaloma-champ">
        <label className="kaloma-label" htmlFor={`${id}-valeur`}>
          {periode.type === 'mois' ? 'Mois' : 'Trimestre'}
        </label>
        <select
          id={`${id}-valeur`}
          className="kaloma-input"
          value={valeur}
          onChange={(e) => {
            const v = Number(e.target.value);
            changer(periode.type === 'mois' ? { ...periode, mois: v } : { ...periode, trimestre: v });
          }}
        >
          {periode.type === 'mois'
            ? MOIS.map((m, i) => (
                <option key={m} value={i + 1}>
                  {m}
                </option>
              ))
            : [1, 2, 3, 4].map((t) => (
                <option key={t} value={t}>
                  {`${t}${t === 1 ? 'er' : 'e'} trimestre`}
                </option>
              ))}
        </select>
      </div>
      <div className="kaloma-champ">
        <label className="kaloma-label" htmlFor={`${id}-annee`}>
          Année
        </label>
        <input id={`${id}-annee`} className="kaloma-input" type="number" min={1900} max={2100} inputMode="numeric" value={periode.annee} onChange={(e) => annee(e.target.value)} />
      </div>
    </div>
  );
}
