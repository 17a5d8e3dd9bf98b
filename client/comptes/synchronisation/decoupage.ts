// Paquet lu, contrôlé et redécoupé en lots de fiches (texte JSON) : la page n'analyse jamais le gros texte
// d'un seul coup, seulement des lots, en rendant la main entre eux.
import { lirePaquet } from './paquet';

export const FICHES_PAR_LOT = 250;

export interface PaquetDecoupe {
  marqueurs: unknown[];
  /** Tables de module présentes sous forme de liste, dans l'ordre du catalogue ; chaque lot est une liste JSON. */
  tables: { table: string; lots: string[] }[];
}

/** null : le paquet n'a pas la forme annoncée (rien ne doit être écrit). */
export function decouperPaquet(texte: string): PaquetDecoupe | null {
  const paquet = lirePaquet(texte);
  if (!paquet) return null;
  return {
    marqueurs: paquet.marqueurs,
    tables: paquet.tables.map(({ table, fiches }) => {
      const lots: string[] = [];
      for (let i = 0; i < fiches.length; i += FICHES_PAR_LOT) lots.push(JSON.stringify(fiches.slice(i, i + FICHES_PAR_LOT)));
      return { table, lots };
    }),
  };
}
