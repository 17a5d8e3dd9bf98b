// Étapes de démarrage : base, sonde collaborateur, comptes, identité, invitations, état du serveur, comptages.
import { catalogue } from '../coeur/catalogue';
import { db, ouvrirBase } from '../coeur/stockage/base';
import { compterFichesTenues } from '../coeur/espace/donnees/listesTenues';
import { CLE_SESSION_UID, META_INVITATIONS } from '../coeur/stockage/clesStockage';
import { lireStructure, structureParDefaut, type Structure } from '../coeur/structure';
import type { Compte } from '../coeur/droits/compte';
import { lireComptes } from '../comptes/depotComptes';

export { lireComptes };
import { deciderDemarrage } from '../comptes/demarrageSession';
import { hotePresent } from '../coeur/hote/detection';
import { ETAT_SERVEUR_INACTIF, lireEtatServeurLan, type EtatServeurLan } from '../coeur/hote/serveurLan';
import { sonderCollaborateur, type ResultatSonde } from './sondeCollaborateur';
import { lireStockage } from '../coeur/socle/stockageWeb';

export interface DonneesDemarrage {
  sonde: ResultatSonde;
  comptes: Compte[];
  compteCourant: Compte | null;
  verrouille: boolean;
  raisonVerrou: string;
  structure: Structure;
  invitations: unknown[];
  etatServeur: EtatServeurLan;
  comptages: Record<string, number>;
  erreur?: string;
}

/**
 * Fiches de chaque module, fiches de formation exclues. Les tables sont lues une fois pour la page dans les listes
 * tenues (que les modules et les relances reprennent) au lieu d'être parcourues à chaque retour au tableau de bord.
 */
export async function compterFiches(): Promise<Record<string, number>> {
  const comptages: Record<string, number> = {};
  const nombres = await Promise.all(catalogue.map((module) => compterFichesTenues(module.table)));
  catalogue.forEach((module, i) => (comptages[module.id] = nombres[i]));
  return comptages;
}

export async function demarrer(): Promise<DonneesDemarrage> {
  const donnees: DonneesDemarrage = {
    sonde: { collaborateur: false, codeInvitation: '' },
    comptes: [],
    compteCourant: null,
    verrouille: false,
    raisonVerrou: '',
    structure: structureParDefaut(),
    invitations: [],
    etatServeur: { ...ETAT_SERVEUR_INACTIF, sessions: [] },
    comptages: {},
  };
  await ouvrirBase();
  donnees.sonde = await sonderCollaborateur();
  // Le mode collaborateur (jeton, instantané, écran de connexion) prend la suite dans son propre écran.
  if (donnees.sonde.collaborateur) return donnees;

  donnees.comptes = await lireComptes();
  const decision = deciderDemarrage(donnees.comptes, lireStockage('session', CLE_SESSION_UID));
  if (decision.etape !== 'initialisation') {
    donnees.compteCourant = decision.compte;
    donnees.verrouille = decision.etape === 'verrou';
    donnees.raisonVerrou = decision.etape === 'verrou' ? decision.raison : '';
  }
  donnees.structure = await lireStructure();
  const invitations = await db.meta.get(META_INVITATIONS);
  if (Array.isArray(invitations?.valeur)) donnees.invitations = invitations.valeur;
  if (hotePresent()) donnees.etatServeur = await lireEtatServeurLan();
  donnees.comptages = await compterFiches();
  return donnees;
}
