import { useCallback, useEffect, useMemo, useRef, useState } from 'react';
import { permissionsDuRole } from '../droits/roles';
import { Formulaire, type PoigneeFormulaire } from '../formulaire/saisie/Formulaire';
import { CarteFiche } from '../formulaire/carte/CarteFiche';
import { EnTeteEspace } from './EnTeteEspace';
import { VueListe } from './VueListe';
import { DialogueSuppression } from './DialogueSuppression';
import { supprimerFichesModule } from './donnees/ecriture';
import { useListeModule } from './useListeModule';
import type { Fiche } from './liste/types';
import type { ContexteModule, ProprietesEspace, SousVue } from './types';

export interface SuppressionEnAttente {
  ids: string[];
  libelle: string;
}

export function EspaceInterne(props: ProprietesEspace) {
  const { module } = props;
  const formation = props.modeFormation;
  const { tablesCollaborateur, soumettreChangement } = props;
  const collaborateur = useMemo(
    () => (tablesCollaborateur && soumettreChangement ? { tables: tablesCollaborateur, soumettre: soumettreChangement } : undefined),
    [tablesCollaborateur, soumettreChangement],
  );
  const droits = permissionsDuRole(props.role);
  const ctx: ContexteModule = useMemo(
    () => ({ module, utilisateur: props.identifiant, formation, collaborateur }),
    [module, props.identifiant, formation, collaborateur],
  );
  const [message, setMessage] = useState('');
  const liste = useListeModule(ctx, setMessage);
  const [sousVue, setSousVue] = useState<SousVue>('liste');
  const [ficheOuverte, setFicheOuverte] = useState<Fiche | null>(null);
  const [ficheEditee, setFicheEditee] = useState<Fiche | null>(null);
  const [selection, setSelection] = useState<ReadonlySet<string>>(new Set());
  const [suppression, setSuppression] = useState<SuppressionEnAttente | null>(null);
  const [outilsOuverts, setOutilsOuverts] = useState(false);
  const formulaire = useRef<PoigneeFormulaire>(null);

  const notifier = useRef(props);
  notifier.current = props;

  // Titre annoncé au shell à chaque changement de sous-vue.
  useEffect(() => {
    const titre =
      sousVue === 'formulaire'
        ? `${ficheEditee ? 'Modifier' : 'Nouveau'} — ${module.objetCentral}`
        : sousVue === 'fiche'
          ? `Fiche — ${module.objetCentral}`
          : module.nom;
    notifier.current.surSousVue(sousVue, titre);
  }, [sousVue, ficheEditee, module]);

  useEffect(() => () => notifier.current.surFormulaireModifie(false), []);

  const quitterVersListe = useCallback(() => {
    setSousVue('liste');
    setFicheEditee(null);
    notifier.current.surFormulaireModifie(false);
    const y = liste.scrollY.current;
    requestAnimationFrame(() => window.scrollTo(0, y));
  }, [liste.scrollY]);

  const memoriserPosition = useCallback(() => {
    liste.scrollY.current = window.scrollY;
    liste.memoriser();
  }, [liste]);

  const ouvrirNouveau = useCallback(() => {
    if (!droits.peutEcrire) {
      setMessage("Rôle Lecteur : la création d'enregistrements n'est pas autorisée.");
      return;
    }
    memoriserPosition();
    setFicheEditee(null);
    setSousVue('formulaire');
    window.scrollTo(0, 0);
  }, [droits.peutEcrire, memoriserPosition]);

  const ouvrirEdition = useCallback(
    (fiche: Fiche) => {
      if (!droits.peutEcrire) {
        setMessage("Rôle Lecteur : la modification n'est pas autorisée.");
        return;
      }
      if (sousVue === 'liste') memoriserPosition();
      setFicheEditee(fiche);
      setSousVue('formulaire');
      window.scrollTo(0, 0);
    },
    [droits.peutEcrire, memoriserPosition, sousVue],
  );

  const ouvrirFiche = useCallback(
    (fiche: Fiche) => {
      memoriserPosition();
      setFicheOuverte(fiche);
      setSousVue('fiche');
      window.scrollTo(0, 0);
    },
    [memoriserPosition],
  );

  // Fiche demandée par un autre écran (relances, rapport) : ouverte dès que la liste est chargée.
  const ficheDemandee = props.ficheDemandee;
  useEffect(() => {
    if (!ficheDemandee || liste.chargement) return;
    const trouvee = liste.fiches.find((f) => String(f.id) === ficheDemandee);
    if (trouvee) ouvrirFiche(trouvee);
    else setMessage('Fiche introuvable : elle a peut-être été supprimée.');
    notifier.current.surFicheDemandeeOuverte?.();
  }, [ficheDemandee, liste.chargement, liste.fiches, ouvrirFiche]);

  const demanderSuppression = useCallback(
    (ids: string[], libelle: string) => {
      if (!droits.peutSupprimer) {
        setMessage("Votre rôle ne permet pas la suppression d'enregistrements.");
        return;
      }
      if (ids.length === 0) return;
      setSuppression({ ids, libelle });
    },
    [droits.peutSupprimer],
  );

  const confirmerSuppression = useCallback(async () => {
    if (!suppression) return;
    const { ids } = suppression;
    const r = await supprimerFichesModule(ctx, ids);
    setSuppression(null);
    if (!r.ok && r.nb === 0) {
      setMessage(r.message ?? '');
      return;
    }
    const supprimes = new Set(ids.slice(0, r.nb));
    setSelection((s) => new Set([...s].filter((id) => !supprimes.has(id))));
    if (sousVue === 'fiche' && ficheOuverte && supprimes.has(String(ficheOuverte.id))) {
      setFicheOuverte(null);
      quitterVersListe();
    }
    await liste.recharger();
    notifier.current.surDonneesModifiees();
    setMessage(r.ok ? `${r.nb} élément(s) supprimé(s) définitivement.` : (r.message ?? ''));
  }, [suppression, ctx, sousVue, ficheOuverte, quitterVersListe, liste]);

  const apresEnregistrement = useCallback(
    async (record: Fiche | undefined, texte: string) => {
      setMessage(texte);
      if (record) setFicheOuverte(record);
      quitterVersListe();
      await liste.recharger();
      notifier.current.surDonneesModifiees();
    },
    [quitterVersListe, liste],
  );

  // En mode collaborateur, la fiche ouverte suit chaque nouvelle copie des tables.
  useEffect(() => {
    if (!collaborateur || !ficheOuverte) return;
    const fraiche = liste.fiches.find((f) => f.id === ficheOuverte.id);
    if (fraiche && fraiche !== ficheOuverte) setFicheOuverte(fraiche);
  }, [collaborateur, liste.fiches, ficheOuverte]);

  const documents = props.documents;
  // Retour demandé par le shell : la première couche ouverte le consomme.
  useEffect(() => {
    const surRetour = (e: Event) => {
      if (sousVue === 'formulaire' && formulaire.current?.fermerDialogue()) {
        e.preventDefault();
      } else if (outilsOuverts) {
        setOutilsOuverts(false);
        e.preventDefault();
      } else if (suppression) {
        setSuppression(null);
        e.preventDefault();
      } else if (documents?.calqueOuvert) {
        documents.fermerCalque?.();
        e.preventDefault();
      } else if (sousVue === 'formulaire') {
        formulaire.current?.quitter();
        e.preventDefault();
      } else if (sousVue === 'fiche') {
        quitterVersListe();
        e.preventDefault();
      }
    };
    window.addEventListener('kaloma-back-module', surRetour);
    return () => window.removeEventListener('kaloma-back-module', surRetour);
  }, [sousVue, outilsOuverts, suppression, documents, quitterVersListe]);

  const quitterSousVue = () => {
    if (sousVue === 'formulaire') formulaire.current?.quitter();
    else quitterVersListe();
  };

  return (
    <section className="kaloma-espace" aria-label={module.nom}>
      <EnTeteEspace
        module={module}
        sousVue={sousVue}
        edition={ficheEditee !== null}
        visibles={liste.visibles}
        fiches={liste.fiches}
        peutEcrire={droits.peutEcrire}
        message={message}
        fermerMessage={() => setMessage('')}
        quitterSousVue={quitterSousVue}
        outilsOuverts={outilsOuverts}
        setOutilsOuverts={setOutilsOuverts}
        ctx={ctx}
        setMessage={setMessage}
        apresImport={async () => {
          await liste.recharger();
          notifier.current.surDonneesModifiees();
        }}
        documents={documents}
      />
      {sousVue === 'liste' && (
        <VueListe
          module={module}
          liste={liste}
          devise={props.devise}
          droits={droits}
          selection={selection}
          setSelection={setSelection}
          ouvrirNouveau={ouvrirNouveau}
          ouvrirFiche={ouvrirFiche}
          ouvrirEdition={ouvrirEdition}
          setMessage={setMessage}
          supprimerSelection={() => demanderSuppression([...selection], `${selection.size} élément(s) sélectionné(s)`)}
          documents={documents}
        />
      )}
      {sousVue === 'formulaire' && (
        <Formulaire
          ref={formulaire}
          ctx={ctx}
          fiche={ficheEditee}
          devise={props.devise}
          peutEcrire={droits.peutEcrire}
          surSale={(sale) => notifier.current.surFormulaireModifie(sale)}
          surMessage={setMessage}
          surEnregistre={apresEnregistrement}
          surQuitter={quitterVersListe}
          surEntrainement={() => notifier.current.surPratiquer(module.id)}
        />
      )}
      {sousVue === 'fiche' && ficheOuverte && (
        <CarteFiche
          module={module}
          fiche={ficheOuverte}
          devise={props.devise}
          nomOrganisme={props.structure.nomOrganisme}
          droits={droits}
          surSupprimer={() => demanderSuppression([String(ficheOuverte.id)], `cette fiche (${module.objetCentral})`)}
          surModifier={() => ouvrirEdition(ficheOuverte)}
          surMessage={setMessage}
          documents={documents}
        />
      )}
      {documents?.calque}
      {suppression && (
        <DialogueSuppression
          libelle={suppression.libelle}
          annuler={() => setSuppression(null)}
          confirmer={confirmerSuppression}
        />
      )}
    </section>
  );
}
