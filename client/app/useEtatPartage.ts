// État partagé des écrans (invitations, panneau du réseau local, structure en usage) et minuterie de l'échange.
import { useCallback, useEffect, useMemo, useRef, useState } from 'react';
import type { Structure } from '../coeur/structure';
import type { EtatPartage, Invitation, MiseAJour } from '../coeur/socle/etatPartage';
import { hotePresent } from '../coeur/hote/detection';
import { ETAT_SERVEUR_INACTIF, pousserInstantaneLan, tirerChangementsLan, type EtatServeurLan } from '../coeur/hote/serveurLan';
import type { MiroirInstantane } from '../comptes/partage/instantane';

// L'échange et l'instantané lisent la base : chargés à la première utilisation, hors du premier script.
const chargerEchange = () => import('../comptes/partage/echange');
const chargerInstantane = () => import('../comptes/partage/instantane');
const INTERVALLE_ECHANGE_MS = 2000;

interface Options {
  structure: Structure | null;
  definirStructure(s: Structure): void;
  modeCollaborateur: boolean;
  /** Après des fiches appliquées : les comptages du tableau de bord. */
  recompter(): void;
  /** Après des comptes repris du serveur : la liste des comptes. */
  rechargerComptes(): void;
}

export interface EtatPartageCoquille {
  partage: EtatPartage | null;
  /** Données de démarrage : invitations stockées et état du serveur lu une fois. */
  initialiser(invitations: readonly unknown[], etatServeur: EtatServeurLan): void;
}

const appliquer = <T,>(maj: MiseAJour<T>, avant: T): T => (typeof maj === 'function' ? (maj as (a: T) => T)(avant) : maj);

export function useEtatPartage(options: Options): EtatPartageCoquille {
  const [invitations, setInvitations] = useState<readonly Invitation[]>([]);
  const [generationComptes, setGenerationComptes] = useState(0);
  const [invitationCourante, setInvitationCourante] = useState<Invitation | null>(null);
  const [etatServeur, setEtatServeur] = useState<EtatServeurLan>(() => ({ ...ETAT_SERVEUR_INACTIF, sessions: [] }));

  // Les rappels de l'échange lisent toujours la dernière valeur, sans recréer l'échangeur.
  const courant = useRef({ invitations, etatServeur, options });
  courant.current = { invitations, etatServeur, options };
  const miroir = useRef<MiroirInstantane | null>(null);
  const dernierePoussee = useRef<string | null>(null);

  const echange = useMemo(() => {
    const pret = chargerEchange().then(({ creerEchange }) =>
      creerEchange({
        tirer: tirerChangementsLan,
        pousser: pousserInstantaneLan,
        actif: () => courant.current.etatServeur.actif && hotePresent() && !courant.current.options.modeCollaborateur,
        instantane: async () => {
          const { structure } = courant.current.options;
          if (!structure) return null;
          if (!miroir.current) {
            const { MiroirInstantane } = await chargerInstantane();
            miroir.current ??= new MiroirInstantane();
          }
          const { json } = await miroir.current.construire({ structure, invitations: courant.current.invitations });
          return json === dernierePoussee.current ? null : json;
        },
        poussee: (json) => {
          dernierePoussee.current = json;
        },
        surComptes: () => {
          courant.current.options.rechargerComptes();
          setGenerationComptes((g) => g + 1);
        },
        surInvitations: (liste) => setInvitations(liste),
        surFichesAppliquees: () => courant.current.options.recompter(),
        surEtat: (sessions, revision) =>
          setEtatServeur((avant) => ({ ...avant, sessions: sessions ?? avant.sessions, revision: revision ?? avant.revision })),
      }),
    );
    return {
      tirerModifications: async () => (await pret).tirerModifications(),
      pousserInstantane: async () => (await pret).pousserInstantane(),
    };
  }, []);

  useEffect(() => () => miroir.current?.fermer(), []);

  // Un démarrage (ou un redémarrage) du serveur repart d'une poussée complète.
  useEffect(() => {
    dernierePoussee.current = null;
  }, [etatServeur.actif, etatServeur.url_base]);

  // Minuterie : un cycle toutes les 2 s tant que le partage est actif sur le poste maître.
  const actif = etatServeur.actif && !options.modeCollaborateur;
  useEffect(() => {
    if (!actif || !hotePresent()) return;
    const minuterie = window.setInterval(() => void echange.tirerModifications(), INTERVALLE_ECHANGE_MS);
    return () => window.clearInterval(minuterie);
  }, [actif, echange]);

  const definirInvitations = useCallback((maj: MiseAJour<readonly Invitation[]>) => setInvitations((avant) => appliquer(maj, avant)), []);
  const definirInvitationCourante = useCallback((maj: MiseAJour<Invitation | null>) => setInvitationCourante((avant) => appliquer(maj, avant)), []);
  const definirEtatServeur = useCallback((maj: MiseAJour<EtatServeurLan>) => setEtatServeur((avant) => appliquer(maj, avant)), []);
  const echangerMaintenant = useCallback(async () => {
    await echange.tirerModifications();
  }, [echange]);

  const initialiser = useCallback((liste: readonly unknown[], etat: EtatServeurLan) => {
    setInvitations(liste.filter((i) => i !== null && typeof i === 'object') as Invitation[]);
    setEtatServeur(etat);
  }, []);

  const { structure, definirStructure } = options;
  const partage = useMemo<EtatPartage | null>(
    () =>
      structure
        ? {
            invitations,
            definirInvitations,
            invitationCourante,
            definirInvitationCourante,
            etatServeur,
            definirEtatServeur,
            generationComptes,
            structure,
            definirStructure,
            echangerMaintenant,
            pousserInstantane: echange.pousserInstantane,
          }
        : null,
    [invitations, invitationCourante, etatServeur, generationComptes, structure, definirStructure, definirInvitations, definirInvitationCourante, definirEtatServeur, echangerMaintenant, echange],
  );

  return { partage, initialiser };
}
