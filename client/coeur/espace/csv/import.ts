import { decouperLigneCsv, evaluerCalcules, lireNombreSaisie, messageEntierAttendu, relireCelluleCsv } from '../../champs';
import type { DefinitionChamp, DefinitionModule } from '../../catalogue/types';

export const MESSAGE_CSV_ILLISIBLE = 'Impossible de lire ce fichier CSV. Vérifiez l\'encodage UTF-8 et les colonnes.';
export const MESSAGE_CSV_VIDE = 'Le fichier CSV ne contient aucune donnée à importer.';
export const MESSAGE_CSV_REFUSE = 'Rôle Lecteur : import CSV refusé.';
export const messageImport = (n: number) => `${n} ligne(s) importée(s) depuis le fichier CSV.`;

export type AnalyseCsv = { ok: true; lignes: Record<string, unknown>[] } | { ok: false; message: string };

/** Texte UTF-8 strict : un fichier dans un autre encodage est refusé plutôt qu'importé déformé. */
export function decoderCsv(octets: ArrayBuffer | Uint8Array): string | null {
  try {
    const texte = new TextDecoder('utf-8', { fatal: true, ignoreBOM: true }).decode(octets);
    return texte.startsWith('\uFEFF') ? texte.slice(1) : texte;
  } catch {
    return null;
  }
}

/**
 * Lignes logiques : coupées en CR LF ou LF, sauf à l'intérieur de guillemets (une cellule exportée
 * peut contenir un retour à la ligne). Des guillemets encore ouverts à la fin : null.
 */
export function decouperLignes(texte: string): string[] | null {
  const lignes: string[] = [];
  let debut = 0;
  let dansGuillemets = false;
  for (let i = 0; i < texte.length; i++) {
    const c = texte.charCodeAt(i);
    if (c === 34) dansGuillemets = !dansGuillemets;
    else if (c === 10 && !dansGuillemets) {
      const fin = i > debut && texte.charCodeAt(i - 1) === 13 ? i - 1 : i;
      lignes.push(texte.slice(debut, fin));
      debut = i + 1;
    }
  }
  if (dansGuillemets) return null;
  lignes.push(texte.slice(debut));
  return lignes.filter((l) => l.trim() !== '');
}

const NUMERIQUES = new Set(['entier', 'decimal', 'montant']);

/** Même lecture que le formulaire ; une cellule vide ou illisible vaut 0, une fraction d'entier est refusée. */
function nombreCellule(cellule: string, champ: DefinitionChamp): number | null {
  const lu = lireNombreSaisie(cellule, champ.type);
  if (!lu.ok) return null;
  return lu.valeur === '' ? 0 : lu.valeur;
}

const messageCelluleEntier = (ligne: number, champ: DefinitionChamp, cellule: string) =>
  `Ligne ${ligne} : ${messageEntierAttendu(champ.libelle).replace(/\.$/, '').replace(/^Le champ/, 'le champ')} : « ${cellule} ». Aucune ligne importée.`;

/** Colonnes reconnues par la clé ou le libellé (en minuscules) ; les autres sont ignorées. */
function associerEntetes(entetes: string[], champs: readonly DefinitionChamp[]): (DefinitionChamp | undefined)[] {
  return entetes.map((e) => {
    const bas = relireCelluleCsv(e).toLowerCase();
    return champs.find((c) => c.cle.toLowerCase() === bas || c.libelle.toLowerCase() === bas);
  });
}

/** Valeurs des nouvelles fiches, calculées et complétées ; rien n'est enregistré ici. */
export function analyserCsv(texte: string, module: DefinitionModule): AnalyseCsv {
  const champs = module.champs;
  const lignes = decouperLignes(texte.startsWith('\uFEFF') ? texte.slice(1) : texte);
  if (lignes === null) return { ok: false, message: MESSAGE_CSV_ILLISIBLE };
  if (lignes.length < 2) return { ok: false, message: MESSAGE_CSV_VIDE };
  const separateur = lignes[0].includes(';') ? ';' : ',';
  const colonnes = associerEntetes(decouperLigneCsv(lignes[0], separateur), champs);
  if (!colonnes.some(Boolean)) return { ok: false, message: MESSAGE_CSV_ILLISIBLE };
  const resultat: Record<string, unknown>[] = [];
  for (let k = 1; k < lignes.length; k++) {
    const cellules = decouperLigneCsv(lignes[k], separateur);
    const valeurs: Record<string, unknown> = { est_exemple: false };
    for (let i = 0; i < colonnes.length && i < cellules.length; i++) {
      const champ = colonnes[i];
      if (!champ) continue;
      if (!NUMERIQUES.has(champ.type)) {
        valeurs[champ.cle] = relireCelluleCsv(cellules[i]);
        continue;
      }
      const n = nombreCellule(cellules[i], champ);
      // Refus avant tout enregistrement : le fichier est corrigé puis réimporté en entier.
      if (n === null) return { ok: false, message: messageCelluleEntier(k + 1, champ, cellules[i]) };
      valeurs[champ.cle] = n;
    }
    resultat.push(completerValeurs(module, valeurs));
  }
  return { ok: true, lignes: resultat };
}

/** Champs calculés évalués, puis valeur automatique des champs encore absents ou vides. */
export function completerValeurs(module: DefinitionModule, valeurs: Record<string, unknown>): Record<string, unknown> {
  const resultat = evaluerCalcules(module, valeurs);
  for (const c of module.champs) {
    if (c.auto && (resultat[c.cle] === undefined || resultat[c.cle] === '')) resultat[c.cle] = c.auto();
  }
  return resultat;
}
