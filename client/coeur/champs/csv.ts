// Cellules CSV : point-virgule comme séparateur, guillemets doublés.

export function echapperCelluleCsv(valeur: unknown): string {
  const texte = valeur === undefined || valeur === null ? '' : String(valeur);
  return /[;"\r\n]/.test(texte) ? `"${texte.replace(/"/g, '""')}"` : texte;
}

export function decouperLigneCsv(ligne: string, separateur = ';'): string[] {
  // Accumulation par tranches : une cellule de plusieurs Mo ne fige pas l'écran.
  const cellules: string[] = [];
  const morceaux: string[] = [];
  let entreGuillemets = false;
  let debut = 0;
  let i = 0;
  while (i < ligne.length) {
    const c = ligne[i];
    if (c === '"') {
      morceaux.push(ligne.slice(debut, i));
      if (entreGuillemets && ligne[i + 1] === '"') {
        morceaux.push('"');
        i += 2;
      } else {
        entreGuillemets = !entreGuillemets;
        i++;
      }
      debut = i;
    } else if (c === separateur && !entreGuillemets) {
      morceaux.push(ligne.slice(debut, i));
      cellules.push(morceaux.join('').trim());
      morceaux.length = 0;
      i++;
      debut = i;
    } else {
      i++;
    }
  }
  morceaux.push(ligne.slice(debut));
  cellules.push(morceaux.join('').trim());
  return cellules;
}
