import type { TDocumentDefinitions, TFontDictionary } from 'pdfmake/interfaces';
import { chargerBibliothequePdf } from './chargeurPdf';

// La bibliothèque PDF et ses polices (environ 2,2 Mo) ne sont chargées qu'au premier document.

interface FluxPdf {
  on(evenement: 'data', rappel: (morceau: Uint8Array) => void): unknown;
  on(evenement: 'end', rappel: () => void): unknown;
  on(evenement: 'error', rappel: (e: unknown) => void): unknown;
  end(): void;
}

interface BibliothequePdf {
  createPdf(
    definition: TDocumentDefinitions,
    dispositions: undefined,
    polices: TFontDictionary,
    vfs: Record<string, string>,
  ): { getStream(): FluxPdf };
}

/** La bibliothèque prête, avec ses polices ; on ne touche pas au module importé lui-même. */
export interface MoteurPdf {
  creerFlux(definition: TDocumentDefinitions): FluxPdf;
}

const FICHIERS_ROBOTO = {
  normal: 'Roboto-Regular.ttf',
  bold: 'Roboto-Medium.ttf',
  italics: 'Roboto-Italic.ttf',
  bolditalics: 'Roboto-MediumItalic.ttf',
} as const;

let instance: MoteurPdf | null = null;

function estObjet(v: unknown): v is Record<string, unknown> {
  return v !== null && (typeof v === 'object' || typeof v === 'function');
}

/** Le module CommonJS peut arriver nu ou sous `default` selon l'emballage. */
function extraireBibliotheque(module: unknown): BibliothequePdf {
  const candidats = [module, estObjet(module) ? module.default : undefined];
  for (const c of candidats) if (estObjet(c) && typeof c.createPdf === 'function') return c as unknown as BibliothequePdf;
  throw new Error('bibliothèque PDF illisible');
}

function extraireVfs(module: unknown): Record<string, string> {
  const candidats: unknown[] = [module];
  if (estObjet(module)) candidats.push(module.default);
  for (const c of [...candidats]) if (estObjet(c) && estObjet(c.pdfMake)) candidats.push(c.pdfMake.vfs);
  for (const c of candidats) if (estObjet(c) && typeof c['Roboto-Regular.ttf'] === 'string') return c as Record<string, string>;
  throw new Error('polices PDF illisibles');
}

export function policesRoboto(vfs: Record<string, string>): TFontDictionary {
  const choisir = (f: string) => (typeof vfs[f] === 'string' ? f : FICHIERS_ROBOTO.normal);
  return {
    Roboto: {
      normal: choisir(FICHIERS_ROBOTO.normal),
      bold: choisir(FICHIERS_ROBOTO.bold),
      italics: choisir(FICHIERS_ROBOTO.italics),
      bolditalics: choisir(FICHIERS_ROBOTO.bolditalics),
    },
  };
}

export async function chargerMoteurPdf(): Promise<MoteurPdf> {
  if (instance) return instance;
  const charge = await chargerBibliothequePdf();
  const bibliotheque = extraireBibliotheque(charge.bibliotheque);
  const vfs = extraireVfs(charge.vfs);
  const polices = policesRoboto(vfs);
  const moteur: MoteurPdf = {
    creerFlux: (definition) => bibliotheque.createPdf(definition, undefined, polices, vfs).getStream(),
  };
  instance = moteur;
  return moteur;
}

function versBase64(morceaux: Uint8Array[]): string {
  let binaire = '';
  const PAS = 0x8000;
  for (const m of morceaux) {
    for (let i = 0; i < m.length; i += PAS) binaire += String.fromCharCode(...m.subarray(i, i + PAS));
  }
  return btoa(binaire);
}

/** Rend la définition en PDF (Base64). Toute erreur de la bibliothèque rejette, rien ne reste en suspens. */
export async function rendrePdfBase64(definition: TDocumentDefinitions): Promise<string> {
  const moteur = await chargerMoteurPdf();
  return new Promise<string>((resoudre, rejeter) => {
    try {
      // Le flux direct construit le document de façon synchrone : une erreur de mise en page remonte ici.
      const flux = moteur.creerFlux(definition);
      const morceaux: Uint8Array[] = [];
      flux.on('data', (m) => morceaux.push(m));
      flux.on('end', () => {
        try {
          resoudre(versBase64(morceaux));
        } catch (e) {
          rejeter(e);
        }
      });
      flux.on('error', rejeter);
      flux.end();
    } catch (e) {
      rejeter(e instanceof Error ? e : new Error(String(e)));
    }
  });
}
