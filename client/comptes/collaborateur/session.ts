// Session du collaborateur, hors de React : jeton, compte, tables de travail, drapeau en ligne, file hors ligne.
// Tout le trafic vers le maître passe par une seule file séquentielle : une soumission attend le rejeu
// de la file, de sorte que les changements arrivent au maître dans l'ordre où ils ont été faits.
import { catalogue } from '../../coeur/catalogue/modules';
import { CLE_WIFI_FILE_HORS_LIGNE, CLE_WIFI_JETON_SECONDAIRE } from '../../coeur/stockage/clesStockage';
import { creerSequentiel } from '../../coeur/stockage/sequentiel';
import { ecrireStockage, lireStockage, retirerStockage } from '../../coeur/socle/stockageWeb';
import type { ChangementCollaborateur, ReponseSoumission } from '../../coeur/socle/contratsEcrans';
import type { PassageConflitWifi } from '../../coeur/socle/conflits';
import type { Compte } from '../../coeur/droits/compte';
import type { FicheModule } from '../../coeur/stockage/types';
import type { Structure } from '../../coeur/structure/structure';
import { structureSur } from './connexion';
import {
  envoyerMutation,
  lireInstantane,
  messageRepriseEchouee,
  MESSAGES,
  rejouerFile,
  type ConflitWifi,
} from './echanges';
import {
  ajouterALaFile,
  ecrireFile,
  lireFile,
  nombreEnAttenteAutresComptes,
  retirerFicheDeLaFile,
  superposerFile,
  type RequeteMutation,
  type Tables,
} from './fileHorsLigne';
import { posterJson, type Envoi } from './reseau';
import { construireRequete } from './requeteMutation';

export const MESSAGE_DECONNEXION = 'Vous avez été déconnecté de l\'équipe.';

export interface EtatSession {
  jeton: string;
  compte: Compte | null;
  structure: Structure | null;
  /** Tables de travail : instantané + file posée dessus, une entrée par table de module. */
  tables: Readonly<Record<string, readonly FicheModule[]>>;
  enLigne: boolean;
  /** Requêtes en attente dans la file hors ligne, pour ce compte. */
  attente: number;
  /** Requêtes laissées sur ce téléphone par un autre compte : ni montrées ni rejouées. */
  attenteAutresComptes: number;
  /** Message de fin de la dernière session (montré par l'écran de connexion). */
  message: string;
}

export interface DependancesSession {
  envoyer: Envoi;
  /** Conflits 409 pour la liste des conflits en attente du shell. */
  surConflits(conflits: ConflitWifi[]): void;
  maintenantIso?: () => string;
}


export interface SessionCollaborateur {
  etat(): EtatSession;
  abonner(ecouteur: (etat: EtatSession) => void): () => void;
  /** Démarrage : reprise par le jeton gardé pour cet onglet. */
  reprendre(): Promise<void>;
  ouvrir(jeton: string, compte: Compte, structure: Structure): Promise<void>;
  rafraichir(): Promise<void>;
  /** Rejoue la file quand elle n'est pas vide, sinon relit l'instantané. */
  synchroniser(): Promise<void>;
  soumettre(changement: ChangementCollaborateur): Promise<ReponseSoumission>;
  deconnecter(message: string): void;
  /** Vrai tant qu'un échange avec le maître est en cours (la minuterie n'empile pas). */
  occupe(): boolean;
  passageConflit: PassageConflitWifi;
}

const tablesModules = (instantane: Tables, file: readonly RequeteMutation[]) => {
  const superposees = superposerFile(instantane, file);
  const tables: Record<string, FicheModule[]> = {};
  for (const m of catalogue) tables[m.table] = superposees[m.table] ?? [];
  return tables;
};

function tablesRecues(v: unknown): Tables | null {
  if (v === null || typeof v !== 'object' || Array.isArray(v)) return null;
  const tables: Record<string, FicheModule[]> = {};
  for (const [nom, lignes] of Object.entries(v)) if (Array.isArray(lignes)) tables[nom] = lignes.filter((l) => l && typeof l === 'object');
  return tables;
}

export function creerSessionCollaborateur(deps: DependancesSession): SessionCollaborateur {
  const sequentiel = creerSequentiel();
  const ecouteurs = new Set<(etat: EtatSession) => void>();
  let instantane: Tables = {};
  let revisionLue: number | null = null;
  let enCours = 0;
  // `id` du compte connecté : la file ne se lit et ne s'écrit que pour lui.
  const compteCourant = () => (etat.jeton && etat.compte && typeof etat.compte.id === 'string' ? etat.compte.id : '');
  let etat: EtatSession = {
    jeton: '',
    compte: null,
    structure: null,
    tables: tablesModules({}, []),
    enLigne: false,
    attente: 0,
    attenteAutresComptes: nombreEnAttenteAutresComptes(''),
    message: '',
  };

  // Les tables de travail ne changent d'identité que si l'instantané ou la file change : l'espace ne recharge pas pour rien.
  let cleTables = '';
  let instantaneTables: Tables | null = null;
  const publier = (changement: Partial<EtatSession>) => {
    etat = { ...etat, ...changement };
    const brute = lireStockage('local', CLE_WIFI_FILE_HORS_LIGNE) ?? '';
    const file = lireFile(compteCourant());
    const cle = etat.jeton ? `${compteCourant()}\n${brute}` : '-';
    if (cle !== cleTables || instantane !== instantaneTables) {
      etat.tables = etat.jeton ? tablesModules(instantane, file) : tablesModules({}, []);
      cleTables = cle;
      instantaneTables = instantane;
    }
    etat.attente = file.length;
    etat.attenteAutresComptes = nombreEnAttenteAutresComptes(compteCourant());
    for (const e of ecouteurs) e(etat);
  };

  const finir = (message: string) => {
    retirerStockage('session', CLE_WIFI_JETON_SECONDAIRE);
    instantane = {};
    revisionLue = null;
    publier({ jeton: '', compte: null, tables: tablesModules({}, []), message });
  };

  const exclusif = <T>(tache: () => Promise<T>): Promise<T> =>
    sequentiel(async () => {
      enCours++;
      try {
        return await tache();
      } finally {
        enCours--;
      }
    });

  /** Lecture de l'instantané (appelée dans la file séquentielle). */
  const lire = async (): Promise<void> => {
    const jeton = etat.jeton;
    if (!jeton) return;
    const issue = await lireInstantane(deps.envoyer, jeton);
    if (jeton !== etat.jeton) return;
    if (issue.type === 'session-finie') return finir(issue.message);
    if (issue.type !== 'lu') return publier({ enLigne: false });
    const c = issue.corps;
    // Même révision : mêmes données servies, l'instantané gardé évite de refaire les tables.
    const revision = typeof c.revision === 'number' ? c.revision : null;
    const recues = revision !== null && revision === revisionLue ? null : tablesRecues(c.tables);
    if (recues) {
      instantane = recues;
      revisionLue = revision;
    }
    publier({
      enLigne: true,
      structure: c.structure !== undefined ? structureSur(c.structure) : etat.structure,
      compte: c.compte && typeof c.compte === 'object' ? (c.compte as Compte) : etat.compte,
    });
  };

  /** Rejeu (dans la file séquentielle) ; vrai quand la file est vidée sans requête injoignable. */
  const rejouer = async (): Promise<boolean> => {
    const jeton = etat.jeton;
    const file = lireFile(compteCourant());
    if (!jeton || file.length === 0) return true;
    const issue = await rejouerFile(deps.envoyer, jeton, file);
    if (jeton !== etat.jeton) return false;
    if (issue.type === 'session-finie') {
      finir(issue.message);
      return false;
    }
    // Réécrite depuis la file actuelle : seules les requêtes qui ont reçu une réponse la quittent.
    ecrireFile(compteCourant(), lireFile(compteCourant()).filter((r) => !issue.traitees.has(r.op_uuid)));
    if (issue.conflits.length > 0) deps.surConflits(issue.conflits);
    if (issue.injoignable) {
      publier({ enLigne: false });
      return false;
    }
    await lire();
    return true;
  };

  const soumettreDansLaFile = async (changement: ChangementCollaborateur): Promise<ReponseSoumission> => {
    const jeton = etat.jeton;
    if (!jeton) return { ok: false, message: MESSAGES.sessionInactive };
    const requete = construireRequete(changement, deps.maintenantIso?.());
    const mettreEnFile = (): ReponseSoumission => {
      ecrireFile(compteCourant(), ajouterALaFile(lireFile(compteCourant()), requete));
      publier({ enLigne: false });
      return { ok: true, horsLigne: true, message: MESSAGES.horsLigne, record: requete.record };
    };
    // Les plus anciens d'abord : tant que la file ne se vide pas, le nouveau changement la rejoint.
    if (lireFile(compteCourant()).length > 0 && !(await rejouer())) {
      if (!etat.jeton) return { ok: false, message: etat.message };
      return mettreEnFile();
    }
    const issue = await envoyerMutation(deps.envoyer, jeton, requete, false);
    switch (issue.type) {
      case 'session-finie':
        finir(issue.message);
        return { ok: false, message: issue.message };
      case 'hors-ligne':
        return mettreEnFile();
      case 'conflit':
        deps.surConflits([issue.conflit]);
        return { ok: false, conflit: true, message: MESSAGES.conflit };
      case 'accepte':
        publier({ enLigne: true });
        await lire();
        return { ok: true, record: issue.record ?? requete.record };
      case 'refuse':
        return { ok: false, message: issue.message };
    }
  };

  const session: SessionCollaborateur = {
    etat: () => etat,
    abonner(ecouteur) {
      ecouteurs.add(ecouteur);
      return () => ecouteurs.delete(ecouteur);
    },
    reprendre: () =>
      exclusif(async () => {
        const jeton = lireStockage('session', CLE_WIFI_JETON_SECONDAIRE) ?? '';
        if (!jeton) return;
        const issue = await lireInstantane(deps.envoyer, jeton);
        const c = issue.type === 'lu' ? issue.corps : null;
        if (!c || !c.compte || typeof c.compte !== 'object') {
          retirerStockage('session', CLE_WIFI_JETON_SECONDAIRE);
          publier({ message: messageRepriseEchouee(issue) });
          return;
        }
        instantane = tablesRecues(c.tables) ?? {};
        revisionLue = typeof c.revision === 'number' ? c.revision : null;
        publier({ jeton, compte: c.compte as Compte, structure: structureSur(c.structure), enLigne: true, message: '' });
      }),
    ouvrir: (jeton, compte, structure) =>
      exclusif(async () => {
        ecrireStockage('session', CLE_WIFI_JETON_SECONDAIRE, jeton);
        instantane = {};
        revisionLue = null;
        publier({ jeton, compte, structure, enLigne: true, message: '' });
        await lire();
      }),
    rafraichir: () => exclusif(lire),
    synchroniser: () =>
      exclusif(async () => {
        if (lireFile(compteCourant()).length > 0) await rejouer();
        else await lire();
      }),
    soumettre: (changement) => exclusif(() => soumettreDansLaFile(changement)),
    deconnecter(message) {
      const jeton = etat.jeton;
      // Envoyée sans attendre : sa réponse et ses échecs sont ignorés.
      if (jeton) void posterJson(deps.envoyer, '/api/wifi/logout', {}, jeton);
      finir(message);
    },
    occupe: () => enCours > 0,
    passageConflit: {
      sessionActive: () => etat.jeton !== '',
      envoyerMutationForcee: (requete) =>
        exclusif(async () => {
          if (!etat.jeton) throw new Error(MESSAGES.sessionInactive);
          return envoyerMutation(deps.envoyer, etat.jeton, requete, true);
        }),
      retirerDeLaFile(table, id) {
        ecrireFile(compteCourant(), retirerFicheDeLaFile(lireFile(compteCourant()), table, id));
        publier({});
      },
      relireInstantane: () => exclusif(lire),
    },
  };
  return session;
}
