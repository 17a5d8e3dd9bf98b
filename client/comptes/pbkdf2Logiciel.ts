// PBKDF2-HMAC-SHA-256 en JavaScript pur, pour les pages sans cryptographie native
// (page d'un collaborateur servie en http:// sur le réseau local : pas de crypto.subtle hors contexte sécurisé).
// États HMAC précalculés : chaque itération coûte deux compressions SHA-256. Mots en Int32Array et aucune
// allocation dans la boucle : le moteur JavaScript garde des entiers 32 bits (deux fois plus rapide que Uint32Array).

const K = new Int32Array([
  0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5, 0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3,
  0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174, 0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
  0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967, 0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13,
  0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85, 0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
  0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3, 0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208,
  0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2,
]);
const IV = new Int32Array([0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a, 0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19]);
const W = new Int32Array(64);

/** Compresse un bloc de 16 mots dans `etat` (modifié en place). */
function compresser(etat: Int32Array, bloc: Int32Array): void {
  for (let i = 0; i < 16; i++) W[i] = bloc[i];
  for (let i = 16; i < 64; i++) {
    const a = W[i - 15];
    const b = W[i - 2];
    const s0 = ((a >>> 7) | (a << 25)) ^ ((a >>> 18) | (a << 14)) ^ (a >>> 3);
    const s1 = ((b >>> 17) | (b << 15)) ^ ((b >>> 19) | (b << 13)) ^ (b >>> 10);
    W[i] = (W[i - 16] + s0 + W[i - 7] + s1) | 0;
  }
  let a = etat[0], b = etat[1], c = etat[2], d = etat[3], e = etat[4], f = etat[5], g = etat[6], h = etat[7];
  for (let i = 0; i < 64; i++) {
    const S1 = ((e >>> 6) | (e << 26)) ^ ((e >>> 11) | (e << 21)) ^ ((e >>> 25) | (e << 7));
    const t1 = (h + S1 + ((e & f) ^ (~e & g)) + K[i] + W[i]) | 0;
    const S0 = ((a >>> 2) | (a << 30)) ^ ((a >>> 13) | (a << 19)) ^ ((a >>> 22) | (a << 10));
    const t2 = (S0 + ((a & b) ^ (a & c) ^ (b & c))) | 0;
    h = g;
    g = f;
    f = e;
    e = (d + t1) | 0;
    d = c;
    c = b;
    b = a;
    a = (t1 + t2) | 0;
  }
  etat[0] = (etat[0] + a) | 0;
  etat[1] = (etat[1] + b) | 0;
  etat[2] = (etat[2] + c) | 0;
  etat[3] = (etat[3] + d) | 0;
  etat[4] = (etat[4] + e) | 0;
  etat[5] = (etat[5] + f) | 0;
  etat[6] = (etat[6] + g) | 0;
  etat[7] = (etat[7] + h) | 0;
}

/** Suite du hachage depuis `etat` (déjà `dejaHaches` octets traités, multiple de 64) sur `octets` ; renvoie l'état final. */
function terminer(etatDepart: Int32Array, octets: Uint8Array, dejaHaches: number): Int32Array {
  const etat = etatDepart.slice();
  const total = octets.length + 9;
  const longueur = Math.ceil(total / 64) * 64;
  const message = new Uint8Array(longueur);
  message.set(octets);
  message[octets.length] = 0x80;
  const bits = (dejaHaches + octets.length) * 8;
  const vue = new DataView(message.buffer);
  vue.setUint32(longueur - 8, Math.floor(bits / 0x100000000));
  vue.setUint32(longueur - 4, bits >>> 0);
  const bloc = new Int32Array(16);
  for (let p = 0; p < longueur; p += 64) {
    for (let i = 0; i < 16; i++) bloc[i] = vue.getInt32(p + 4 * i);
    compresser(etat, bloc);
  }
  return etat;
}

function etatApresBloc(cle: Uint8Array, masque: number): Int32Array {
  const bloc = new Int32Array(16);
  const octets = new Uint8Array(64).fill(masque);
  for (let i = 0; i < cle.length; i++) octets[i] ^= cle[i];
  const vue = new DataView(octets.buffer);
  for (let i = 0; i < 16; i++) bloc[i] = vue.getInt32(4 * i);
  const etat = IV.slice();
  compresser(etat, bloc);
  return etat;
}

function motsEnOctets(mots: Int32Array): Uint8Array {
  const octets = new Uint8Array(mots.length * 4);
  const vue = new DataView(octets.buffer);
  mots.forEach((m, i) => vue.setInt32(4 * i, m));
  return octets;
}

/** 32 octets de PBKDF2-HMAC-SHA-256. */
export function pbkdf2Sha256(motDePasse: Uint8Array, sel: Uint8Array, iterations: number): Uint8Array {
  const cle = motDePasse.length > 64 ? motsEnOctets(terminer(IV, motDePasse, 0)) : motDePasse;
  const interieur = etatApresBloc(cle, 0x36);
  const exterieur = etatApresBloc(cle, 0x5c);

  // U1 = HMAC(P, sel || 00000001)
  const premier = new Uint8Array(sel.length + 4);
  premier.set(sel);
  premier[sel.length + 3] = 1;
  let u = terminer(exterieur, motsEnOctets(terminer(interieur, premier, 64)), 64);
  const t = u.slice();

  // Itérations suivantes : message de 32 octets, un seul bloc complété (longueur 96 octets = 768 bits).
  const bloc = new Int32Array(16);
  bloc[8] = 0x80000000 | 0;
  bloc[15] = 768;
  const etat = new Int32Array(8);
  for (let n = 1; n < iterations; n++) {
    bloc.set(u, 0);
    etat.set(interieur);
    compresser(etat, bloc);
    bloc.set(etat, 0);
    u.set(exterieur);
    compresser(u, bloc);
    for (let i = 0; i < 8; i++) t[i] ^= u[i];
  }
  return motsEnOctets(t);
}
