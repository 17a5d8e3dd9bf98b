// Cellules CSV : point-virgule comme séparateur, guillemets doublés.

export function echapperCelluleCsv(valeur: unknown): string {
  const texte = valeur === undefined || valeur === null ? '' : String(valeur);
  return /[;"\r\n]/.test(texte) ? `"${texte.replace(/"/g, '""')}"` : texte;
}

// Un tableur lit comme une formule une cellule qui commence par l'un de ces caractères.
const DEBUT_FORMULE = /^'*[=+\-@\t\r]/;
const NOMBRE_SIMPLE = /^-?\d+(?:[.,]\d+)?$/;

/**
 * Cellule de texte neutralisée par une apostrophe en tête (les nombres restent des nombres). Une
 * apostrophe déjà présente devant un tel caractère en reçoit une de plus, pour que la relecture
 * (`relireCelluleCsv`) redonne toujours le texte d'origine.
 */
export function neutraliserCelluleCsv(valeur: unknown): unknown {
  if (typeof valeur !== 'string' || NOMBRE_SIMPLE.test(valeur) || !DEBUT_FORMULE.test(valeur)) return valeur;
  return `'${valeur}`;
}

/** Inverse de `neutraliserCelluleCsv` : retire l'apostrophe ajoutée à l'export. */
export function relireCelluleCsv(cellule: string): string {
  return cellule.startsWith("'") && DEBUT_FORMULE.test(cellule) ? cellule.slice(1) : cellule;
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
