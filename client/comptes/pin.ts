/** Garde les chiffres seulement, au plus six (champs PIN). */
export function filtrerPin(valeur: string): string {
  return valeur.replace(/\D/g, '').slice(0, 6);
}
