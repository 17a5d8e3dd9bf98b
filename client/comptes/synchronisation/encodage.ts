// Travaux longs découpés pour que la page reste réactive pendant un gros paquet.

/** Laisse passer les événements en attente (clics, rendu) avant de continuer. */
export function rendreLaMain(): Promise<void> {
  return new Promise((ok) => setTimeout(ok, 0));
}

/** Caractères encodés par tâche. */
const TRANCHE = 256 * 1024;

function base64Octets(octets: Uint8Array): string {
  let binaire = '';
  for (let i = 0; i < octets.length; i += 0x8000) binaire += String.fromCharCode(...octets.subarray(i, i + 0x8000));
  return btoa(binaire);
}

/**
 * Base64 d'un texte UTF-8, tranche par tranche en rendant la main entre elles. Une tranche ne coupe jamais
 * une paire de substitution ; les octets qui ne font pas un groupe de trois passent à la tranche suivante.
 */
export async function base64Utf8(texte: string): Promise<string> {
  const encodeur = new TextEncoder();
  const morceaux: string[] = [];
  let reste = new Uint8Array(0);
  for (let debut = 0; debut < texte.length; ) {
    let fin = Math.min(debut + TRANCHE, texte.length);
    const code = texte.charCodeAt(fin - 1);
    if (fin < texte.length && code >= 0xd800 && code <= 0xdbff) fin++;
    const neufs = encodeur.encode(texte.slice(debut, fin));
    const octets = new Uint8Array(reste.length + neufs.length);
    octets.set(reste);
    octets.set(neufs, reste.length);
    const entiers = fin < texte.length ? octets.length - (octets.length % 3) : octets.length;
    morceaux.push(base64Octets(octets.subarray(0, entiers)));
    reste = octets.slice(entiers);
    debut = fin;
    if (debut < texte.length) await rendreLaMain();
  }
  return morceaux.join('');
}
