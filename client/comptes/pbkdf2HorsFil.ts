// PBKDF2 logiciel dans un Web Worker par dérivation : plusieurs dérivations indépendantes tournent en parallèle
// et le fil principal ne se bloque pas. Sans Worker utilisable, le calcul se fait sur place (plus lent, même résultat).

async function surPlace(secret: Uint8Array, sel: Uint8Array, iterations: number): Promise<Uint8Array> {
  const { pbkdf2Sha256 } = await import('./pbkdf2Logiciel');
  return pbkdf2Sha256(secret, sel, iterations);
}

export function pbkdf2HorsFil(secret: Uint8Array, sel: Uint8Array, iterations: number): Promise<Uint8Array> {
  if (typeof Worker !== 'function') return surPlace(secret, sel, iterations);
  let fil: Worker;
  try {
    fil = new Worker(new URL('./pbkdf2.worker.ts', import.meta.url), { type: 'module' });
  } catch {
    return surPlace(secret, sel, iterations);
  }
  return new Promise<Uint8Array>((resoudre, rejeter) => {
    const fin = () => fil.terminate();
    fil.onmessage = (e: MessageEvent<{ ok: boolean; octets?: Uint8Array; erreur?: string }>) => {
      fin();
      if (e.data.ok && e.data.octets) resoudre(e.data.octets);
      else rejeter(new Error(e.data.erreur ?? 'Calcul PBKDF2 impossible'));
    };
    // Fil refusé (politique de la page, type servi) : le calcul se fait tout de même, sur place.
    fil.onerror = (e) => {
      e.preventDefault();
      fin();
      surPlace(secret, sel, iterations).then(resoudre, rejeter);
    };
    fil.postMessage({ secret, sel, iterations });
  });
}
