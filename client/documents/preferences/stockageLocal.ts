// Accès au stockage local qui ne lève jamais : une lecture ratée vaut « rien », une écriture ratée est ignorée.

function stockage(): Storage | null {
  try {
    return globalThis.localStorage ?? null;
  } catch {
    return null;
  }
}

export function lireTexte(cle: string): string | null {
  try {
    return stockage()?.getItem(cle) ?? null;
  } catch {
    return null;
  }
}

export function ecrireTexte(cle: string, valeur: string): void {
  try {
    stockage()?.setItem(cle, valeur);
  } catch {
    // Stockage plein ou désactivé : le choix vaut jusqu'au rechargement.
  }
}

export function effacerTexte(cle: string): void {
  try {
    stockage()?.removeItem(cle);
  } catch {
    // Rien à faire : la valeur par défaut s'applique de toute façon.
  }
}
