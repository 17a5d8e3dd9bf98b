import { lazy, Suspense, useState, type ReactNode } from 'react';
import type { DefinitionModule } from '../../coeur/catalogue/types';
import type { Structure } from '../../coeur/structure/structure';
import { titreDocumentEtat, titreDocumentFiche, titreDocumentSelection } from '../pdf/titres';
import type { ContexteDocuments, FicheDocument } from '../pdf/documentsModule';
import type { TypeDocument } from '../pdf/types';
import { BarreAlignement, BoutonAlignement } from '../preferences/BarreAlignement';
import { SelecteurOrientation } from '../preferences/SelecteurOrientation';
import { useAlignementTableau, type CibleAlignement, type EtatAlignement } from '../preferences/useAlignementTableau';
import { useOrientationsEspace } from '../preferences/useOrientationsEspace';
import { Icone } from '../../coeur/icones/Icone';

type Message = (texte: string) => void;

// L'aperçu et les actions de document arrivent au premier usage : le premier script reste léger.
const ApercuModule = lazy(() => import('./ApercuModule').then((m) => ({ default: m.ApercuModule })));
const actions = () => import('../pdf/actionsModule');

interface ApercuOuvert {
  titre: string;
  fiches: readonly FicheDocument[];
  type: TypeDocument;
  setMessage: Message;
}

export interface EntreesDocumentsEspace {
  module: DefinitionModule;
  structure: Structure;
  devise: string;
  modeFormation: boolean;
  /** Partage d'une fiche (WhatsApp), proposé par l'aperçu d'une seule fiche. */
  partager?: (fiche: FicheDocument, setMessage: Message) => void;
}

export interface DocumentsEspace {
  alignement: EtatAlignement;
  outilsListe(c: { module: DefinitionModule; visibles: readonly FicheDocument[]; fermerOutils: () => void; setMessage: Message }): ReactNode;
  selection(c: { module: DefinitionModule; selection: readonly FicheDocument[]; setMessage: Message }): ReactNode;
  actionsFiche(c: { module: DefinitionModule; fiche: FicheDocument; setMessage: Message }): ReactNode;
  barreTableau(): ReactNode;
  calqueOuvert: boolean;
  fermerCalque(): void;
  /** L'aperçu ouvert, à placer une fois au-dessus de l'espace. */
  calque: ReactNode;
}

/** Première cellule visée quand on allume l'alignement : première colonne de la première ligne affichée. */
function premiereCible(module: DefinitionModule, visibles: readonly FicheDocument[]): CibleAlignement | null {
  const fiche = visibles[0];
  const cle = module.colonnes[0];
  if (!fiche || !cle) return null;
  const libelle = module.champs.find((c) => c.cle === cle)?.libelle ?? cle;
  return { idLigne: String(fiche.id ?? ''), cle, entete: false, libelleColonne: libelle, position: 1 };
}

/**
 * Tout ce que l'espace de travail d'un module montre des documents : outils de liste, actions de fiche,
 * export de la sélection, barre d'alignement et aperçu A4. L'état vit le temps de la visite de l'écran.
 */
export function useDocumentsEspace(e: EntreesDocumentsEspace): DocumentsEspace {
  const cleVisite = `${e.module.id}|${e.modeFormation ? 'form' : 'op'}`;
  const orientations = useOrientationsEspace(cleVisite);
  const alignement = useAlignementTableau(e.module, cleVisite);
  const [apercu, setApercu] = useState<ApercuOuvert | null>(null);
  const [visite, setVisite] = useState(cleVisite);
  const [occupe, setOccupe] = useState(false);
  if (visite !== cleVisite) {
    setVisite(cleVisite);
    setApercu(null);
  }

  const contexte: ContexteDocuments = { module: e.module, structure: e.structure, devise: e.devise, reglages: alignement.reglages };
  const orientationDe = (type: TypeDocument) => (type === 'fiche' ? orientations.fiche : orientations.liste);

  /** Une action à la fois : un double clic ne lance pas deux exports. */
  const lancer = async (setMessage: Message, echec: string, action: (a: Awaited<ReturnType<typeof actions>>) => Promise<{ message: string }>) => {
    if (occupe) return;
    setOccupe(true);
    try {
      setMessage((await action(await actions())).message);
    } catch (erreur) {
      // Seul le chargement du code peut échouer ici : les actions elles-mêmes rendent toujours un message.
      setMessage(`${echec}${erreur instanceof Error ? erreur.message : String(erreur)}`);
    } finally {
      setOccupe(false);
    }
  };

  const calque = apercu && (
    <Suspense fallback={null}>
    <ApercuModule
      contexte={contexte}
      fiches={apercu.fiches}
      titre={apercu.titre}
      typeDocument={apercu.type}
      orientation={orientationDe(apercu.type)}
      onChangerOrientation={(o) => orientations.changer(apercu.type === 'fiche' ? 'fiche' : 'liste', o)}
      onMessage={(m) => apercu.setMessage(m)}
      onPartager={e.partager && apercu.fiches.length === 1 ? () => e.partager?.(apercu.fiches[0], apercu.setMessage) : undefined}
      onFermer={() => setApercu(null)}
    />
    </Suspense>
  );

  return {
    alignement,
    calque,
    calqueOuvert: apercu !== null,
    fermerCalque: () => setApercu(null),
    barreTableau: () => (alignement.actif ? <BarreAlignement etat={alignement} /> : null),
    outilsListe: ({ module, visibles, fermerOutils, setMessage }) => (
      <>
        <SelecteurOrientation compact valeur={orientations.liste} typeDocument="liste" onChange={(o) => orientations.changer('liste', o)} />
        <BoutonAlignement etat={alignement} onBasculer={() => alignement.basculer(premiereCible(module, visibles))} />
        <button
          type="button"
          className="kaloma-btn"
          disabled={visibles.length === 0}
          onClick={() => {
            fermerOutils();
            setApercu({ titre: titreDocumentEtat(module), fiches: visibles, type: 'liste', setMessage });
          }}
        >
          <Icone nom="apercu" taille={18} /> Aperçu
        </button>
        <button
          type="button"
          className="kaloma-btn"
          disabled={occupe}
          onClick={() => {
            fermerOutils();
            void lancer(setMessage, 'Erreur export PDF : ', (a) => a.genererFicheVierge(module, e.structure, orientations.orientationVierge()));
          }}
        >
          <Icone nom="document" taille={18} /> Fiche vierge
        </button>
      </>
    ),
    selection: ({ module, selection, setMessage }) => (
      <button
        type="button"
        className="kaloma-btn"
        disabled={occupe || selection.length === 0}
        onClick={() =>
          void lancer(setMessage, 'Erreur export PDF : ', (a) =>
            a.exporterPdfModule(contexte, selection, titreDocumentSelection(module), orientations.liste, 'liste'),
          )
        }
      >
        <Icone nom="exporter" taille={18} /> Exporter PDF sélection
      </button>
    ),
    actionsFiche: ({ module, fiche, setMessage }) => (
      <>
        <SelecteurOrientation compact valeur={orientations.fiche} typeDocument="fiche" onChange={(o) => orientations.changer('fiche', o)} />
        <button
          type="button"
          className="kaloma-btn"
          onClick={() => setApercu({ titre: titreDocumentFiche(module), fiches: [fiche], type: 'fiche', setMessage })}
        >
          <Icone nom="apercu" taille={18} /> Aperçu
        </button>
        <button
          type="button"
          className="kaloma-btn"
          disabled={occupe}
          onClick={() =>
            void lancer(setMessage, 'Erreur impression : ', (a) => a.imprimerModule(contexte, [fiche], titreDocumentFiche(module), orientations.fiche, 'fiche'))
          }
        >
          <Icone nom="imprimer" taille={18} /> Imprimer
        </button>
        <button
          type="button"
          className="kaloma-btn"
          disabled={occupe}
          onClick={() =>
            void lancer(setMessage, 'Erreur export PDF : ', (a) =>
              a.exporterPdfModule(contexte, [fiche], titreDocumentFiche(module), orientations.fiche, 'fiche'),
            )
          }
        >
          <Icone nom="exporter" taille={18} /> Exporter PDF
        </button>
      </>
    ),
  };
}
