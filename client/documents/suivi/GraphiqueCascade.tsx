import { pourcentage, type Cascade } from '../../coeur/suivi/cascade';

/** Barres horizontales de la cascade, en SVG : une par étape, longueur proportionnelle au nombre ; libellés au-dessus sur téléphone. */
export function GraphiqueCascade({ cascade, compact }: { cascade: Cascade; compact: boolean }) {
  const g = compact
    ? { largeur: 360, marge: 0, barre: 16, libelle: 18, ecart: 10, valeur: 84 }
    : { largeur: 780, marge: 390, barre: 22, libelle: 0, ecart: 10, valeur: 84 };
  const max = Math.max(1, ...cascade.etapes.map((e) => e.numerateur.length));
  const pas = g.libelle + g.barre + g.ecart;
  const hauteur = cascade.etapes.length * pas + g.ecart;
  const place = g.largeur - g.marge - g.valeur;
  return (
    <svg
      className="kaloma-suivi-graphique"
      viewBox={`0 0 ${g.largeur} ${hauteur}`}
      role="img"
      aria-label={`Graphique de la cascade : ${cascade.etapes.map((e) => `${e.libelle} ${e.numerateur.length}`).join(', ')}`}
    >
      {cascade.etapes.map((e, i) => {
        const y = g.ecart + i * pas;
        const yBarre = y + g.libelle;
        const n = e.numerateur.length;
        const longueur = n === 0 ? 0 : Math.max(3, (place * n) / max);
        const p = pourcentage(e);
        return (
          <g key={e.cle}>
            <text
              x={compact ? 0 : g.marge - 8}
              y={compact ? y + g.libelle / 2 - 1 : yBarre + g.barre / 2}
              textAnchor={compact ? 'start' : 'end'}
              dominantBaseline="central"
              className="kaloma-suivi-graphique-libelle"
            >
              {e.libelle}
            </text>
            <rect x={g.marge} y={yBarre} width={place} height={g.barre} rx={4} className="kaloma-suivi-graphique-fond" />
            <rect x={g.marge} y={yBarre} width={longueur} height={g.barre} rx={4} className={i < 4 ? 'kaloma-suivi-barre-mere' : 'kaloma-suivi-barre-enfant'} />
            <text x={g.marge + place + 8} y={yBarre + g.barre / 2} dominantBaseline="central" className="kaloma-suivi-graphique-valeur">
              {p === null ? String(n) : `${n} · ${p} %`}
            </text>
          </g>
        );
      })}
    </svg>
  );
}
