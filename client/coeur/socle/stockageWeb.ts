// Accès au stockage web qui n'échoue jamais : lecture absente en cas d'erreur, écriture ratée ignorée.
type Espace = 'local' | 'session';

function zone(espace: Espace): Storage | null {
  try {
    return espace === 'local' ? window.localStorage : window.sessionStorage;
  } catch {
    return null;
  }
}

export function lireStockage(espace: Espace, cle: string): string | null {
  try {
    return zone(espace)?.getItem(cle) ?? null;
  } catch {
    return null;
  }
}

export function ecrireStockage(espace: Espace, cle: string, valeur: string): void {
  try {
    zone(espace)?.setItem(cle, valeur);
  } catch {
    // Quota ou mode privé : l'écriture est abandonnée.
  }
}

export function retirerStockage(espace: Espace, cle: string): void {
  try {
    zone(espace)?.removeItem(cle);
  } catch {
    // Ignoré comme toute erreur de stockage web.
  }
}

/** JSON lu sans lever : `null` si absent ou illisible. */
export function lireJsonStockage(espace: Espace, cle: string): unknown {
  const brut = lireStockage(espace, cle);
  if (brut === null) return null;
  try {
    return JSON.parse(brut);
  } catch {
    return null;
  }
}
