/** Transforme les poids d'une ligne en pourcentages entiers (au moins 10 chacun quand c'est possible). */
export function repartirPourcentages(poids: readonly number[]): number[] {
  const n = poids.length;
  if (n === 0) return [];
  if (n === 1) return [100];
  const total = poids.reduce((a, b) => a + b, 0);
  if (total <= 0) {
    const part = Math.floor(100 / n);
    const resultat = poids.map(() => part);
    resultat[0] += 100 - part * n;
    return resultat;
  }
  if (total === 100) return [...poids];

  const parts = poids.map((p) => (p / total) * 100);
  const resultat = parts.map((part) => Math.max(10, Math.floor(part)));
  let somme = resultat.reduce((a, b) => a + b, 0);

  if (somme < 100) {
    const ordre = parts
      .map((part, i) => ({ i, fraction: part - Math.floor(part), poids: poids[i] }))
      .sort((a, b) => b.fraction - a.fraction || b.poids - a.poids || a.i - b.i)
      .map((e) => e.i);
    for (let k = 0; somme < 100; k++, somme++) resultat[ordre[k % n]] += 1;
  } else if (somme > 100) {
    // Ordre figé au départ : les plus grandes valeurs cèdent un point chacune, tour à tour.
    const ordre = resultat
      .map((v, i) => ({ v, i }))
      .sort((a, b) => b.v - a.v || a.i - b.i)
      .map((e) => e.i);
    for (let pas = 0; somme > 100 && pas < 4 * n; pas++) {
      const i = ordre[pas % n];
      if (resultat[i] > 10) {
        resultat[i] -= 1;
        somme -= 1;
      }
    }
  }
  return resultat;
}
