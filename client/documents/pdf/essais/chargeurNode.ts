import type { BibliothequeChargee } from '../chargeurPdf';

// Pour les tests sous Node : la même bibliothèque et les mêmes polices, prises comme modules
// (la page et le travailleur les chargent comme scripts, ce que vérifie le test dans Chromium).
export async function chargerBibliothequePdf(): Promise<BibliothequeChargee> {
  const [bibliotheque, polices] = await Promise.all([import('pdfmake/build/pdfmake'), import('pdfmake/build/vfs_fonts')]);
  const vfs = (polices as { default?: Record<string, string> }).default ?? (polices as unknown as Record<string, string>);
  return { bibliotheque, vfs };
}
