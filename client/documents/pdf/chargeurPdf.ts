import urlBibliotheque from 'pdfmake/build/pdfmake.min.js?url';
import urlPolices from 'pdfmake/build/vfs_fonts.js?url';

// Les deux fichiers (bibliothèque, polices) sont des scripts à part, demandés ensemble au premier document,
// dans la page comme dans le travailleur de rendu. Ils s'exécutent dans l'ordre : les polices s'inscrivent
// auprès de la bibliothèque déjà prête.

export interface BibliothequeBrute {
  createPdf: (...args: never[]) => unknown;
}

export interface BibliothequeChargee {
  bibliotheque: unknown;
  vfs: Record<string, string>;
}

type Global = Record<string, unknown>;

function chargerDansPage(urls: string[]): Promise<void> {
  return Promise.all(
    urls.map(
      (url) =>
        new Promise<void>((ok, ko) => {
          const script = document.createElement('script');
          script.src = url;
          // Téléchargés en parallèle, exécutés dans l'ordre d'insertion.
          script.async = false;
          script.onload = () => ok();
          script.onerror = () => ko(new Error(`chargement impossible de ${url}`));
          document.head.appendChild(script);
        }),
    ),
  ).then(() => undefined);
}

/** Charge la bibliothèque et ses polices ; rend la bibliothèque et les polices inscrites. */
export async function chargerBibliothequePdf(): Promise<BibliothequeChargee> {
  const g = globalThis as unknown as Global;
  let bibliotheque: unknown = g.pdfMake;
  let vfs: Record<string, string> | undefined;
  // La bibliothèque se pose sur l'objet global ; on intercepte l'inscription des polices pour en connaître la liste.
  Object.defineProperty(g, 'pdfMake', {
    configurable: true,
    enumerable: true,
    get: () => bibliotheque,
    set: (v: unknown) => {
      bibliotheque = v;
      const objet = v as { addVirtualFileSystem?: (f: Record<string, string>) => void } | null;
      const inscrire = objet?.addVirtualFileSystem;
      if (objet && typeof inscrire === 'function') {
        objet.addVirtualFileSystem = (f) => {
          vfs = f;
          inscrire.call(objet, f);
        };
      }
    },
  });
  const urls = [urlBibliotheque, urlPolices];
  const importer = g.importScripts;
  if (typeof importer === 'function' && typeof document === 'undefined') {
    (importer as (...u: string[]) => void)(...urls.map((u) => new URL(u, String(g.location)).href));
  } else {
    await chargerDansPage(urls);
  }
  if (!bibliotheque || !vfs) throw new Error('bibliothèque PDF ou polices illisibles');
  return { bibliotheque, vfs };
}
