import {
  decouperLigneCsv,
  evaluerCalcules,
  isoVersFr,
  lireNombreSaisie,
  messageEntierAttendu,
  messageObligatoire,
  relireCelluleCsv,
  validerDateFr,
  verifierChamp,
} from '../../champs';
import type { DefinitionChamp, DefinitionModule } from '../../catalogue/types';
import type { ProblemeImport } from './problemes';

export const MESSAGE_CSV_ILLISIBLE = 'Impossible de lire ce fichier CSV. Vérifiez l\'encodage UTF-8 et les colonnes.';
export const MESSAGE_CSV_VIDE = 'Le fichier CSV ne contient aucune donnée à importer.';
export const MESSAGE_CSV_REFUSE = 'Rôle Lecteur : import CSV refusé.';
export const messageImport = (n: number) => `${n} ligne(s) importée(s) depuis le fichier CSV.`;

/** Une ligne du fichier prête à l'écriture ; ses cases en cause sont laissées vides. */
export interface LigneImport {
  numero: number;
  valeurs: Record<string, unknown>;
  aProbleme: boolean;
}

export interface ApercuImport {
  ok: true;
  lignes: LigneImport[];
  problemes: ProblemeImport[];
}

export type AnalyseCsv = ApercuImport | { ok: false; message: string };

/**
 * Texte du fichier : UTF-8 strict (BOM retiré), UTF-16 annoncé par son BOM, sinon Windows-1252
 * (accents tapés dans un tableur sous Windows) : le décodage ne déforme jamais en silence un UTF-8 valide.
 */
export function decoderCsv(octets: ArrayBuffer | Uint8Array): string {
  const o = octets instanceof Uint8Array ? octets : new Uint8Array(octets);
  if (o[0] === 0xff && o[1] === 0xfe) return new TextDecoder('utf-16le').decode(o.subarray(2));
  if (o[0] === 0xfe && o[1] === 0xff) return new TextDecoder('utf-16be').decode(o.subarray(2));
  let texte: string;
  try {
    texte = new TextDecoder('utf-8', { fatal: true, ignoreBOM: true }).decode(o);
  } catch {
    texte = decoderWindows1252(o);
  }
  return texte.startsWith('\uFEFF') ? texte.slice(1) : texte;
}

// Caractères de 0x80 à 0x9F en Windows-1252 (€, œ, Œ, guillemets…) ; certains décodeurs les rendent en
// caractères de contrôle (lecture ISO-8859-1) : ils sont rétablis ici, quel que soit le moteur.
const WINDOWS_1252_80_9F = '€\u0081‚ƒ„…†‡ˆ‰Š‹Œ\u008DŽ\u008F\u0090‘’“”•–—˜™š›œ\u009DžŸ';

function decoderWindows1252(octets: Uint8Array): string {
  return new TextDecoder('windows-1252').decode(octets).replace(/[\u0080-\u009f]/g, (c) => WINDOWS_1252_80_9F[c.charCodeAt(0) - 0x80]);
}

export interface LigneFichier {
  /** Numéro de la ligne comme dans un tableur : l'en-tête est la ligne 1, les lignes vides comptent. */
  numero: number;
  texte: string;
}

/**
 * Lignes logiques : coupées en CR LF ou LF, sauf à l'intérieur de guillemets (une cellule exportée
 * peut contenir un retour à la ligne). Les lignes vides sont retirées mais gardent leur place dans
 * la numérotation. Des guillemets encore ouverts à la fin : null.
 */
export function decouperLignes(texte: string): LigneFichier[] | null {
  const lignes: LigneFichier[] = [];
  let debut = 0;
  let numero = 1;
  let dansGuillemets = false;
  const garder = (fin: number) => {
    const t = texte.slice(debut, fin);
    if (t.trim() !== '') lignes.push({ numero, texte: t });
    numero++;
  };
  for (let i = 0; i < texte.length; i++) {
    const c = texte.charCodeAt(i);
    if (c === 34) dansGuillemets = !dansGuillemets;
    else if (c === 10 && !dansGuillemets) {
      garder(i > debut && texte.charCodeAt(i - 1) === 13 ? i - 1 : i);
      debut = i + 1;
    }
  }
  if (dansGuillemets) return null;
  garder(texte.length);
  return lignes;
}

/** Colonnes reconnues par la clé ou le libellé (en minuscules) ; les autres sont ignorées. */
function associerEntetes(entetes: string[], champs: readonly DefinitionChamp[]): (DefinitionChamp | undefined)[] {
  return entetes.map((e) => {
    const bas = relireCelluleCsv(e).toLowerCase();
    return champs.find((c) => c.cle.toLowerCase() === bas || c.libelle.toLowerCase() === bas);
  });
}

/** Texte comparable d'un choix : sans accents, casse, espaces en trop, et tirets longs tapés « - ». */
function formeChoix(texte: string): string {
  return texte
    .normalize('NFD')
    .replace(/[\u0300-\u036f]/g, '')
    .replace(/[\u2010-\u2015]/g, '-')
    .replace(/\s+/g, ' ')
    .trim()
    .toLowerCase();
}

type Lecture = { valeur: unknown } | { probleme: string };

const DATE_ISO = /^(\d{4})-(\d{2})-(\d{2})$/;

/** Valeur d'une case selon le type du champ ; une case illisible donne un problème, jamais une valeur inventée. */
function lireCellule(champ: DefinitionChamp, cellule: string, choix: Map<string, string> | undefined): Lecture {
  if (cellule === '') return { valeur: '' };
  switch (champ.type) {
    case 'date': {
      const texte = DATE_ISO.test(cellule) ? isoVersFr(cellule) : cellule;
      return validerDateFr(texte).valide ? { valeur: texte } : { probleme: `« ${champ.libelle} » : date illisible « ${cellule} » (JJ/MM/AAAA attendu).` };
    }
    case 'entier':
    case 'montant':
    case 'decimal': {
      const lu = lireNombreSaisie(cellule, champ.type);
      if (!lu.ok) return { probleme: `${messageEntierAttendu(champ.libelle).replace(/\.$/, '')} : « ${cellule} ».` };
      if (lu.valeur === '') return { probleme: `« ${champ.libelle} » : nombre illisible « ${cellule} ».` };
      return { valeur: lu.valeur };
    }
    case 'select':
    case 'statut': {
      const option = champ.options?.includes(cellule) ? cellule : choix?.get(formeChoix(cellule));
      return option !== undefined ? { valeur: option } : { probleme: `« ${champ.libelle} » : « ${cellule} » n'est pas un choix de la liste.` };
    }
    default:
      return { valeur: cellule };
  }
}

/** Forme comparable d'un code de fiche (doublons). */
export const formeCode = (code: unknown): string => String(code ?? '').trim().toLowerCase();

/** Durée d'analyse au-delà de laquelle le générateur rend la main (la page reste fluide). */
export const TRANCHE_MS = 25;

/**
 * Analyse complète du fichier, sans rien écrire : valeurs de chaque ligne, problèmes « Ligne n : … ».
 * Générateur : il rend la main après le découpage puis toutes les `TRANCHE_MS` environ (nombre de lignes vues).
 */
export function* analyserParTranches(
  texte: string,
  module: DefinitionModule,
  codesExistants: ReadonlySet<string> = new Set(),
): Generator<number, AnalyseCsv> {
  const champs = module.champs;
  const lignes = decouperLignes(texte.startsWith('\uFEFF') ? texte.slice(1) : texte);
  if (lignes === null) return { ok: false, message: MESSAGE_CSV_ILLISIBLE };
  if (lignes.length < 2) return { ok: false, message: MESSAGE_CSV_VIDE };
  yield 0;
  let depuis = performance.now();
  const entete = lignes[0];
  const separateur = entete.texte.includes(';') ? ';' : ',';
  const colonnes = associerEntetes(decouperLigneCsv(entete.texte, separateur), champs);
  if (!colonnes.some(Boolean)) return { ok: false, message: MESSAGE_CSV_ILLISIBLE };

  const choix = new Map(
    champs.filter((c) => c.options).map((c) => [c.cle, new Map(c.options!.map((o) => [formeChoix(o), o]))] as const),
  );
  const problemes: ProblemeImport[] = [];
  // Un champ toujours exigé sans colonne : un seul problème, sur l'en-tête, plutôt qu'un par ligne.
  const lus = new Set(colonnes.filter(Boolean).map((c) => c!.cle));
  const absents = new Set(champs.filter((c) => c.obligatoire && !c.obligatoireApres && c.type !== 'calcule' && !lus.has(c.cle)).map((c) => c.cle));
  for (const c of champs) {
    if (absents.has(c.cle)) {
      problemes.push({ ligne: entete.numero, champ: c.libelle, valeur: '', texte: `colonne « ${c.libelle} » absente : champ obligatoire vide sur toutes les lignes.` });
    }
  }
  const code = champs[0];
  const premiereLigneDuCode = new Map<string, number>();
  const resultat: LigneImport[] = [];

  for (let k = 1; k < lignes.length; k++) {
    if (k % 20 === 0 && performance.now() - depuis > TRANCHE_MS) {
      yield k;
      depuis = performance.now();
    }
    const { numero, texte: ligne } = lignes[k];
    const cellules = decouperLigneCsv(ligne, separateur);
    const valeurs: Record<string, unknown> = { est_exemple: false };
    const enCause = new Set<string>();
    const signaler = (champ: DefinitionChamp, valeur: string, quoi: string) => {
      enCause.add(champ.cle);
      problemes.push({ ligne: numero, champ: champ.libelle, valeur, texte: quoi });
    };
    for (let i = 0; i < colonnes.length; i++) {
      const champ = colonnes[i];
      if (!champ || champ.type === 'calcule') continue;
      const cellule = relireCelluleCsv(cellules[i] ?? '');
      const lu = lireCellule(champ, cellule, choix.get(champ.cle));
      if ('probleme' in lu) {
        signaler(champ, cellule, lu.probleme);
        valeurs[champ.cle] = '';
      } else {
        valeurs[champ.cle] = lu.valeur;
      }
    }
    // Mêmes règles que l'enregistrement d'un formulaire (obligatoire, négatif…), sur les cases lisibles.
    for (const champ of champs) {
      if (enCause.has(champ.cle)) continue;
      if (absents.has(champ.cle)) {
        enCause.add(champ.cle);
        continue;
      }
      const erreur = verifierChamp(champ, valeurs[champ.cle], valeurs);
      if (!erreur) continue;
      if (erreur === messageObligatoire(champ.libelle)) signaler(champ, '', `${erreur.replace(/\.$/, '')} (case vide).`);
      else signaler(champ, String(valeurs[champ.cle] ?? ''), erreur);
      valeurs[champ.cle] = '';
    }
    const cleCode = formeCode(valeurs[code.cle]);
    if (cleCode !== '') {
      const premiere = premiereLigneDuCode.get(cleCode);
      const texteCode = String(valeurs[code.cle]);
      if (codesExistants.has(cleCode)) signaler(code, texteCode, `« ${code.libelle} » « ${texteCode} » existe déjà dans ce module.`);
      else if (premiere !== undefined) signaler(code, texteCode, `« ${code.libelle} » « ${texteCode} » en double dans le fichier (déjà ligne ${premiere}).`);
      else premiereLigneDuCode.set(cleCode, numero);
    }
    resultat.push({ numero, valeurs: evaluerCalcules(module, valeurs), aProbleme: enCause.size > 0 });
  }
  return { ok: true, lignes: resultat, problemes };
}

/** Analyse d'un seul tenant (tests, petits fichiers). */
export function analyserCsv(texte: string, module: DefinitionModule, codesExistants?: ReadonlySet<string>): AnalyseCsv {
  const analyse = analyserParTranches(texte, module, codesExistants);
  for (;;) {
    const etape = analyse.next();
    if (etape.done) return etape.value;
  }
}
