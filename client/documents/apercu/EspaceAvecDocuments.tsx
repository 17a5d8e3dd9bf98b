import type { ProprietesEspaceModule } from '../../coeur/socle/contratsEcrans';
import { EspaceModule } from '../../coeur/espace/EspaceModule';
import { texteRecapitulatif } from '../../coeur/formulaire/carte/partage';
import { ouvrirWhatsApp } from '../../coeur/hote';
import { useDocumentsEspace } from './useDocumentsEspace';

/** L'espace de travail d'un module avec ses documents : outils, actions de fiche, alignement et aperçu A4. */
export function EspaceAvecDocuments(props: ProprietesEspaceModule) {
  const documents = useDocumentsEspace({
    module: props.module,
    structure: props.structure,
    devise: props.devise,
    modeFormation: props.modeFormation,
    partager: async (fiche, setMessage) => {
      await ouvrirWhatsApp(texteRecapitulatif(props.module, fiche, props.structure.nomOrganisme, props.devise));
      setMessage('WhatsApp ouvert avec le récapitulatif de la fiche.');
    },
  });
  // L'espace place lui-même le calque d'aperçu (documents.calque) au-dessus de ses vues.
  return <EspaceModule {...props} documents={documents} />;
}
