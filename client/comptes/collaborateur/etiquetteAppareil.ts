// Libellé de l'appareil envoyé au maître : le propriétaire reconnaît ainsi chaque session ouverte.

const REGLES: readonly [RegExp, string][] = [
  [/android/i, 'Téléphone / Tablette Android'],
  [/iphone|ipad|ios/i, 'iPhone / iPad'],
  [/windows/i, 'Ordinateur Windows'],
  [/mac/i, 'Ordinateur Mac'],
];

export function etiquetteAppareil(agentUtilisateur: string): string {
  for (const [motif, libelle] of REGLES) if (motif.test(agentUtilisateur)) return libelle;
  return 'Navigateur collaborateur';
}

/** Libellé de ce navigateur (texte vide si l'agent n'est pas lisible). */
export function etiquetteCetAppareil(): string {
  try {
    return etiquetteAppareil(navigator.userAgent ?? '');
  } catch {
    return etiquetteAppareil('');
  }
}
