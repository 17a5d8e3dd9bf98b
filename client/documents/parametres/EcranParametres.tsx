import { useEffect, useRef, useState, type ReactNode } from 'react';
import type { ProprietesParametres, SectionParametres } from '../../coeur/socle/contratsEcrans';
import { effacerExemples, genererExemples } from '../../coeur/stockage/exemples';
import { texteErreur, typeHote } from '../../coeur/hote/detection';
import type { Structure } from '../../coeur/structure';
import { LigneMessage } from '../../coeur/socle/LigneMessage';
import { BlocAffichage } from './BlocAffichage';
import { BlocIdentite, type ChampsIdentite } from './BlocIdentite';
import { BlocOrientation } from './BlocOrientation';
import { BlocVisuels } from './BlocVisuels';
import { CarteParametres } from './Carte';
import { CarteDossierDocuments } from './CarteDossierDocuments';
import {
  enregistrerStructure,
  MESSAGE_IDENTITE_ENREGISTREE,
  MESSAGE_RETOUR_MANUSCRIT,
  MESSAGE_VISUEL_IMPORTE,
  MESSAGE_VISUEL_ILLISIBLE,
} from './enregistrement';
import { lireVisuel, type MembreInterrupteur, type MembreVisuel } from './visuels';
import '../ecrans/ecrans.css';
import './parametres.css';

const erreurInattendue = (e: unknown) => `Erreur inattendue : ${texteErreur(e)}`;

/** Paramètres : identité, visuels, orientations, affichage, sauvegardes ; des cartes d'autres domaines s'y ajoutent. */
export function EcranParametres(p: ProprietesParametres) {
  const { structure, compte, telephone, permissions, modeCollaborateur } = p;
  const [message, setMessage] = useState('');
  const [generation, setGeneration] = useState(0);
  const [occupe, setOccupe] = useState(false);
  // Dernière identité connue de l'écran : les enregistrements s'enchaînent sur elle, même avant le rendu suivant.
  const courante = useRef(structure);
  useEffect(() => {
    if (structure === courante.current) return;
    // Identité remplacée d'ailleurs (restauration) : le formulaire repart de la nouvelle.
    courante.current = structure;
    setGeneration((g) => g + 1);
  }, [structure]);

  // L'échange part une fois la nouvelle identité rendue : la coquille construit l'instantané sur elle.
  const echangeEnAttente = useRef(false);
  useEffect(() => {
    if (!echangeEnAttente.current) return;
    echangeEnAttente.current = false;
    p.declencherEchange?.();
  });

  if (!permissions.peutGererParametres || modeCollaborateur) return null;
  const utilisateur = compte?.identifiant || 'proprietaire';

  const sauver = async (suivante: Structure, texte: string) => {
    try {
      const enregistree = await enregistrerStructure(suivante, utilisateur);
      courante.current = enregistree;
      echangeEnAttente.current = true;
      p.definirStructure(enregistree);
      setMessage(texte);
    } catch (e) {
      setMessage(erreurInattendue(e));
    }
  };

  const enregistrerIdentite = (champs: ChampsIdentite) => sauver({ ...courante.current, ...champs }, MESSAGE_IDENTITE_ENREGISTREE);
  const importer = async (membre: MembreVisuel, interrupteur: MembreInterrupteur, fichier: File) => {
    let url: string;
    try {
      url = await lireVisuel(fichier);
    } catch {
      setMessage(MESSAGE_VISUEL_ILLISIBLE);
      return;
    }
    await sauver({ ...courante.current, [membre]: url, [interrupteur]: true }, MESSAGE_VISUEL_IMPORTE);
  };
  const basculer = (interrupteur: MembreInterrupteur, valeur: boolean) =>
    sauver({ ...courante.current, [interrupteur]: valeur }, MESSAGE_IDENTITE_ENREGISTREE);
  const retourManuscrit = () => sauver({ ...courante.current, apposerSignature: false, apposerCachet: false }, MESSAGE_RETOUR_MANUSCRIT);

  const exemples = async (action: 'generer' | 'effacer') => {
    setOccupe(true);
    try {
      if (action === 'generer') setMessage(`${await genererExemples(utilisateur)} exemples créés.`);
      else setMessage(`${await effacerExemples(utilisateur)} exemples supprimés (vos fiches réelles sont préservées).`);
      p.recompter();
    } catch (e) {
      setMessage(erreurInattendue(e));
    }
    setOccupe(false);
  };

  const sections: (SectionParametres & { titre?: string })[] = [
    {
      id: 'parametres-identite',
      onglet: 'Identité',
      titre: 'Identité de votre entreprise et documents A4',
      rendre: () => <BlocIdentite key={generation} structure={structure} enregistrer={enregistrerIdentite} />,
    },
    {
      id: 'parametres-visuels',
      onglet: 'Visuels A4',
      titre: 'Logo, signature et cachet client sur vos documents A4 (UNI-17)',
      rendre: () => <BlocVisuels structure={structure} importer={importer} basculer={basculer} retourManuscrit={retourManuscrit} />,
    },
    {
      id: 'parametres-orientation',
      onglet: 'Orientation',
      titre: 'Orientation par défaut des impressions et exports PDF',
      rendre: (afficher) => <BlocOrientation afficherMessage={afficher} />,
    },
    {
      id: 'parametres-affichage',
      onglet: 'Affichage',
      titre: 'Affichage des formulaires, sauvegardes chiffrées et exemples',
      rendre: (afficher) => (
        <BlocAffichage compteId={compte?.id} telephone={telephone}>
          <div className="kaloma-parametres-actions">
            {p.rendreSauvegarde?.(afficher)}
            <button type="button" className="kaloma-btn" disabled={occupe} onClick={() => exemples('generer')}>
              Générer des exemples
            </button>
            <button type="button" className="kaloma-btn" disabled={occupe} onClick={() => exemples('effacer')}>
              Effacer les exemples
            </button>
          </div>
        </BlocAffichage>
      ),
    },
    // Choix du dossier : seulement quand l'hôte de bureau écrit les fichiers.
    ...(typeHote() === 'bureau' && compte?.id
      ? [
          {
            id: 'parametres-dossier-documents',
            onglet: 'Documents',
            titre: 'Dossier des documents',
            rendre: (afficher: (m: string) => void) => <CarteDossierDocuments compteId={compte.id} afficherMessage={afficher} />,
          },
        ]
      : []),
    ...(p.sectionsSupplementaires ?? []),
  ];

  return (
    <section className="kaloma-ecran kaloma-parametres">
      <div className="kaloma-ecran-tete">
        <h2>Paramètres</h2>
      </div>
      {telephone && <Onglets sections={sections} />}
      {message && <LigneMessage message={message} fermer={() => setMessage('')} />}
      <div className="kaloma-parametres-grille">
        {sections.map((s) => (
          <CarteParametres key={s.id} id={s.id} titre={s.titre}>
            {s.rendre(setMessage)}
          </CarteParametres>
        ))}
      </div>
    </section>
  );
}

function Onglets({ sections }: { sections: readonly SectionParametres[] }): ReactNode {
  return (
    <nav className="kaloma-onglets kaloma-parametres-onglets" aria-label="Blocs des paramètres">
      {sections
        .filter((s) => s.onglet)
        .map((s) => (
          <button key={s.id} type="button" className="kaloma-btn" onClick={() => document.getElementById(s.id)?.scrollIntoView({ block: 'start' })}>
            {s.onglet}
          </button>
        ))}
    </nav>
  );
}
