// Travaux longs découpés pour que la page reste réactive pendant un gros paquet.

/** Laisse passer les événements en attente (clics, rendu) avant de continuer. */
export function rendreLaMain(): Promise<void> {
  return new Promise((ok) => setTimeout(ok, 0));
}

/** Octets encodés par tâche : multiple de 3 pour que les morceaux de Base64 se mettent bout à bout. */
const TRANCHE = 3 * 256 * 1024;

/** Base64 d'un texte UTF-8, par tranches, en rendant la main entre elles. */
export async function base64Utf8(texte: string): Promise<string> {
  const octets = new TextEncoder().encode(texte);
  const morceaux: string[] = [];
  for (let debut = 0; debut < octets.length; debut += TRANCHE) {
    const tranche = octets.subarray(debut, Math.min(debut + TRANCHE, octets.length));
    let binaire = '';
    for (let i = 0; i < tranche.length; i += 0x8000) binaire += String.fromCharCode(...tranche.subarray(i, i + 0x8000));
    morceaux.push(btoa(binaire));
    await rendreLaMain();
  }
  return morceaux.join('');
}
