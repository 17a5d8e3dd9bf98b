// Rang de codes par la collation française, sans l'appeler pour la plupart des paires.
//
// La collation compare d'abord la suite des poids primaires des deux textes (lettre sans casse ni accent, chiffre,
// ponctuation), et ne regarde accents et casse que si ces suites sont égales. En ASCII imprimable, chaque caractère a
// un seul poids primaire (ni contraction ni expansion, ponctuation non ignorée) : deux codes ASCII dont les suites
// diffèrent sont rangés par la première différence, ou le plus court d'abord. Chaque code est donc réécrit en la
// suite de ses poids (un caractère par poids), et ces clés sont triées par le tri natif des chaînes ; seuls les codes
// de même clé (mêmes lettres à la casse près) passent par la collation. Les poids sont lus dans la collation elle-même.

import { rangsDistinctes } from '../espace/liste/cles';

const COLLATION = new Intl.Collator('fr');
const PREMIER = 0x20;
const DERNIER = 0x7e;
/** Poids écrits à partir de « " » : l'espace qui suit une clé la range avant toute clé plus longue qui la prolonge. */
const BASE_POIDS = 0x21;
const SEPARATEUR = 0x20;
const FIN = 0x0a;
/** Numéro du code après sa clé : 4 chiffres en base 64, écrits à partir de « 0 ». */
const CHIFFRES = 4;
const MAX_CODES = 64 ** CHIFFRES;

let poids: Uint8Array | null | undefined;

/** `null` : un caractère ASCII sans poids primaire (ignoré par la collation) ; la voie rapide ne vaut plus. */
function poidsAscii(): Uint8Array | null {
  const primaire = new Intl.Collator('fr', { sensitivity: 'base' });
  const caracteres: string[] = [];
  for (let c = PREMIER; c <= DERNIER; c++) caracteres.push(String.fromCharCode(c));
  if (caracteres.some((c) => primaire.compare(c, '') === 0)) return null;
  caracteres.sort(primaire.compare);
  const p = new Uint8Array(DERNIER + 1);
  let rang = 0;
  caracteres.forEach((c, i) => {
    if (i > 0 && primaire.compare(caracteres[i - 1], c) !== 0) rang++;
    p[c.charCodeAt(0)] = BASE_POIDS + rang;
  });
  return p;
}

/**
 * Rang de collation française (`Intl.Collator('fr')`) de chaque code distinct : des codes que la collation tient pour
 * égaux ont le même rang. Un code hors de l'ASCII imprimable fait tout ranger par la collation.
 */
export function rangsCodes(distincts: readonly string[]): Float64Array {
  const n = distincts.length;
  if (n === 0) return new Float64Array(0);
  let taille = 0;
  for (let i = 0; i < n; i++) taille += distincts[i].length + 2 + CHIFFRES;
  if (n > MAX_CODES) return rangsDistinctes(distincts);
  if (poids === undefined) poids = poidsAscii();
  const p = poids;
  if (p === null) return rangsDistinctes(distincts);
  const octets = new Uint8Array(taille);
  let o = 0;
  for (let i = 0; i < n; i++) {
    const t = distincts[i];
    for (let j = 0; j < t.length; j++) {
      const c = t.charCodeAt(j);
      if (c < PREMIER || c > DERNIER) return rangsDistinctes(distincts);
      octets[o++] = p[c];
    }
    octets[o++] = SEPARATEUR;
    for (let k = CHIFFRES - 1; k >= 0; k--) octets[o++] = 0x30 + ((i >> (6 * k)) & 63);
    octets[o++] = FIN;
  }
  // Octets tous ASCII : le décodage UTF-8 les rend tels quels, par sa voie la plus rapide.
  const entrees = new TextDecoder().decode(octets.subarray(0, o - 1)).split('\n');
  entrees.sort();

  const rangs = new Float64Array(n);
  const numero = (e: string) => {
    let v = 0;
    for (let j = e.length - CHIFFRES; j < e.length; j++) v = v * 64 + (e.charCodeAt(j) - 0x30);
    return v;
  };
  // Même clé que l'entrée précédente : même longueur et mêmes caractères jusqu'à l'espace (comparés depuis la fin,
  // où des codes voisins diffèrent d'ordinaire).
  const memeCle = (a: string, b: string) => {
    if (a.length !== b.length) return false;
    for (let j = a.length - CHIFFRES - 1; j >= 0; j--) if (a.charCodeAt(j) !== b.charCodeAt(j)) return false;
    return true;
  };
  let rang = 0;
  for (let debut = 0; debut < n; ) {
    const e = entrees[debut];
    let fin = debut + 1;
    while (fin < n && memeCle(entrees[fin], e)) fin++;
    if (fin - debut === 1) rangs[numero(entrees[debut])] = rang++;
    else {
      // Même clé : mêmes caractères à la casse près, la collation départage (la casse, rien d'autre en ASCII).
      const groupe = entrees.slice(debut, fin).map(numero);
      groupe.sort((a, b) => COLLATION.compare(distincts[a], distincts[b]));
      for (let i = 0; i < groupe.length; i++) {
        if (i > 0 && COLLATION.compare(distincts[groupe[i - 1]], distincts[groupe[i]]) !== 0) rang++;
        rangs[groupe[i]] = rang;
      }
      rang++;
    }
    debut = fin;
  }
  return rangs;
}
