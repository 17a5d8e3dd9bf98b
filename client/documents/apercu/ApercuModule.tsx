import { exporterPdfModule, imprimerModule, type ResultatAction } from '../pdf/actionsModule';
import { construireDocumentModule, type ContexteDocuments, type FicheDocument } from '../pdf/documentsModule';
import type { Orientation, TypeDocument } from '../pdf/types';
import { ApercuA4 } from './ApercuA4';

export interface ProprietesApercuModule {
  contexte: ContexteDocuments;
  fiches: readonly FicheDocument[];
  titre: string;
  typeDocument: TypeDocument;
  orientation: Orientation;
  onChangerOrientation: (o: Orientation) => void;
  /** Le résultat des actions va dans la ligne de message de l'espace de travail. */
  onMessage: (message: string, resultat: ResultatAction) => void;
  onPartager?: () => void;
  onFermer: () => void;
}

/** Aperçu d'un document de module, reconstruit à chaque affichage (orientation et alignements suivent). */
export function ApercuModule(p: ProprietesApercuModule) {
  const doc = construireDocumentModule(p.contexte, p.fiches, p.titre, p.orientation, p.typeDocument);
  return (
    <ApercuA4
      {...doc}
      orientation={p.orientation}
      typeDocument={p.typeDocument}
      onChangerOrientation={p.onChangerOrientation}
      onImprimer={async () => {
        const r = await imprimerModule(p.contexte, p.fiches, p.titre, p.orientation, p.typeDocument);
        p.onMessage(r.message, r);
      }}
      onTelechargerPdf={async () => {
        const r = await exporterPdfModule(p.contexte, p.fiches, p.titre, p.orientation, p.typeDocument);
        p.onMessage(r.message, r);
      }}
      onPartager={p.fiches.length === 1 ? p.onPartager : undefined}
      onFermer={p.onFermer}
    />
  );
}
