// Cycle tirer-appliquer-pousser du poste maître : les changements acceptés par le serveur du réseau local
// entrent dans le stockage par ses opérations (journal, marqueurs, idempotence par `op_uuid`).
import { estTableModule } from '../../coeur/catalogue';
import { db } from '../../coeur/stockage/base';
import { META_INVITATIONS } from '../../coeur/stockage/clesStockage';
import { enregistrerFiche, supprimerFiches } from '../../coeur/stockage/fiches';
import { commeCompte, type Compte } from '../../coeur/droits/compte';
import type { BilanPoussee, Invitation, SessionAffichee } from '../../coeur/socle/etatPartage';
import { lireEssaisRefuses, type EssaiRefuse, type ResultatLan } from '../../coeur/hote/serveurLan';
import { rendreLaMain } from '../synchronisation/encodage';

export const INTERVALLE_ECHANGE_MS = 2000;
export const UTILISATEUR_COLLAB_PAR_DEFAUT = 'collab_wifi';
export const PREFIXE_ECHEC_POUSSEE = "Les données du poste n'ont pas pu être transmises au serveur Wi-Fi local : ";

const poussee = (ok: boolean, raison = ''): BilanPoussee => ({ ok, message: ok ? '' : PREFIXE_ECHEC_POUSSEE + (raison || 'erreur inconnue.') });

/** Ce que le cycle demande à l'hôte et au shell. */
export interface PortsEchange {
  tirer(): Promise<ResultatLan<unknown>>;
  pousser(snapshotJson: string): Promise<ResultatLan<unknown>>;
  /** Partage actif et hôte présent. */
  actif(): boolean;
  /** Instantané à pousser ; `null` quand rien n'a changé depuis la dernière poussée réussie. */
  instantane(): Promise<string | null>;
  /** La poussée de ce texte a réussi. */
  poussee?(snapshotJson: string): void;
  surComptes?(): void;
  surInvitations?(liste: Invitation[]): void;
  surFichesAppliquees?(nombre: number): void;
  surEtat?(sessions: SessionAffichee[] | undefined, revision: number | undefined, essaisRefuses?: EssaiRefuse[]): void;
}

export interface BilanCycle {
  fait: boolean;
  appliquees: number;
}

const estObjet = (v: unknown): v is Record<string, unknown> => v !== null && typeof v === 'object' && !Array.isArray(v);

/** Applique une modification tirée ; `false` pour une forme inconnue (ignorée). */
async function appliquerModification(m: unknown): Promise<boolean> {
  if (!estObjet(m) || typeof m.table !== 'string' || !estTableModule(m.table)) return false;
  const utilisateur = typeof m.utilisateur === 'string' && m.utilisateur ? m.utilisateur : UTILISATEUR_COLLAB_PAR_DEFAUT;
  if (m.type === 'upsert' && estObjet(m.record)) {
    // Les drapeaux d'exemple et de formation appartiennent au poste : ceux d'un collaborateur sont ignorés.
    const { est_exemple: _exemple, est_formation: _formation, ...valeurs } = m.record;
    await enregistrerFiche(m.table, valeurs, utilisateur, false);
    return true;
  }
  if (m.type === 'delete' && (typeof m.id === 'string' || typeof m.id === 'number')) {
    await supprimerFiches(m.table, [String(m.id)], utilisateur);
    return true;
  }
  return false;
}

/**
 * Comptes personnalisés sur le serveur. Le poste garde la main sur l'accès : `actif`, `role` et `identifiant`
 * restent ceux du poste (une révocation faite entre deux tirages n'est pas défaite), et un compte inconnu
 * du poste n'est pas créé par le serveur.
 */
export async function appliquerComptesMaj(liste: readonly unknown[]): Promise<number> {
  const recus = liste.map(commeCompte).filter((c): c is Compte => c !== null);
  if (recus.length === 0) return 0;
  return db.transaction('rw', db.comptes, async () => {
    let ecrits = 0;
    for (const recu of recus) {
      const stocke = commeCompte(await db.comptes.get(recu.id));
      if (!stocke) continue;
      await db.comptes.put({ ...recu, actif: stocke.actif, role: stocke.role, identifiant: stocke.identifiant });
      ecrits++;
    }
    return ecrits;
  });
}

function sessionsLues(v: unknown): SessionAffichee[] | undefined {
  return Array.isArray(v) ? (v.filter(estObjet) as unknown as SessionAffichee[]) : undefined;
}

/** Un échangeur : `tirerModifications` n'exécute jamais deux cycles à la fois. */
export function creerEchange(ports: PortsEchange) {
  let enCours = false;

  async function pousserSiChange(): Promise<BilanPoussee> {
    const json = await ports.instantane();
    if (json === null) return poussee(true);
    // Assemblage et envoi (copie du texte vers l'hôte) dans deux tâches distinctes.
    await rendreLaMain();
    const r = await ports.pousser(json);
    if (!r.ok) return poussee(false, r.message);
    ports.poussee?.(json);
    return poussee(true);
  }

  async function tirerModifications(): Promise<BilanCycle> {
    if (enCours || !ports.actif()) return { fait: false, appliquees: 0 };
    enCours = true;
    let appliquees = 0;
    try {
      const tirage = await ports.tirer();
      if (!tirage.ok) return { fait: false, appliquees };
      const resultat = estObjet(tirage.valeur) ? tirage.valeur : {};
      const mutations = Array.isArray(resultat.mutations) ? resultat.mutations : [];
      for (const m of mutations) if (await appliquerModification(m)) appliquees++;
      if (Array.isArray(resultat.comptes_maj) && resultat.comptes_maj.length > 0) {
        await appliquerComptesMaj(resultat.comptes_maj);
        ports.surComptes?.();
      }
      if (Array.isArray(resultat.invitations_maj)) {
        const liste = resultat.invitations_maj as Invitation[];
        await db.meta.put({ cle: META_INVITATIONS, valeur: liste });
        ports.surInvitations?.(liste);
      }
      if (appliquees > 0) ports.surFichesAppliquees?.(appliquees);
      const essais = lireEssaisRefuses(resultat.essais_refuses);
      const revision = typeof resultat.revision === 'number' ? resultat.revision : undefined;
      if (essais) ports.surEtat?.(sessionsLues(resultat.sessions), revision, essais);
      else ports.surEtat?.(sessionsLues(resultat.sessions), revision);
      await pousserSiChange();
      return { fait: true, appliquees };
    } catch {
      // Échec silencieux : le prochain tic réessaie.
      if (appliquees > 0) ports.surFichesAppliquees?.(appliquees);
      return { fait: false, appliquees };
    } finally {
      enCours = false;
    }
  }

  /** Poussée sans tirage (création de collaborateur, invitation) ; sans effet quand le partage est arrêté. */
  async function pousserInstantane(): Promise<BilanPoussee> {
    if (!ports.actif()) return poussee(true);
    try {
      return await pousserSiChange();
    } catch (e) {
      return poussee(false, e instanceof Error ? e.message : String(e));
    }
  }

  return { tirerModifications, pousserInstantane, enCours: () => enCours };
}
