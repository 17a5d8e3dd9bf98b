// État partagé des écrans (invitations, panneau du réseau local, structure en usage) et minuterie de l'échange.
import { useCallback, useEffect, useMemo, useRef, useState } from 'react';
import type { Structure } from '../coeur/structure';
import { catalogue } from '../coeur/catalogue';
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
  /** Après des fiches appliquées : les comptages du tableau de bord (relus dans la base). */
  recompter(): void;
  /** Comptages par `id` de module tirés de la copie de l'instantané (sans relire la base). */
  definirComptages?(comptages: Record<string, number>): void;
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
  const aPousser = useRef(true);
  const aRecompter = useRef(false);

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
          // Rien de changé depuis la dernière poussée réussie : pas de texte à assembler ni à envoyer.
          if (await miroir.current.rafraichir({ structure, invitations: courant.current.invitations })) aPousser.current = true;
          if (aRecompter.current) {
            aRecompter.current = false;
            const { definirComptages } = courant.current.options;
            const parTable = miroir.current.nombres();
            if (definirComptages) definirComptages(Object.fromEntries(catalogue.map((m) => [m.id, parTable[m.table] ?? 0])));
            else courant.current.options.recompter();
          }
          if (!aPousser.current) return null;
          // Relecture de la base et assemblage du texte dans deux tâches distinctes.
          await new Promise((ok) => setTimeout(ok, 0));
          return miroir.current.texte();
        },
        poussee: () => {
          aPousser.current = false;
        },
        surComptes: () => {
          courant.current.options.rechargerComptes();
          setGenerationComptes((g) => g + 1);
        },
        surInvitations: (liste) => setInvitations(liste),
        // Les comptages suivent la copie de l'instantané relue juste après (pas de parcours de toute la base).
        surFichesAppliquees: () => {
          aRecompter.current = true;
        },
        // Un cycle sans nouveauté ne touche pas l'état : aucun écran n'est redessiné pour rien.
        surEtat: (sessions, revision, essaisRefuses) =>
          setEtatServeur((avant) => {
            const suivantes = sessions ?? avant.sessions;
            const rev = revision ?? avant.revision;
            const essais = essaisRefuses ?? avant.essais_refuses ?? [];
            const memesEssais = JSON.stringify(essais) === JSON.stringify(avant.essais_refuses ?? []);
            if (rev === avant.revision && memesEssais && JSON.stringify(suivantes) === JSON.stringify(avant.sessions)) return avant;
            return { ...avant, sessions: suivantes, revision: rev, essais_refuses: essais };
          }),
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
    aPousser.current = true;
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
