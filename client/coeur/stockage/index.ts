// API publique du stockage local.
export { observerFiches, type ChangementFiches } from './observation';
export { db, ouvrirBase, NOM_BASE, BaseKaloma, SCHEMA_V1, schemaTableModule, nomBase } from './base';
export * from './types';
export * from './clesStockage';
export { enregistrerFiche, enregistrerFichesEnLot, supprimerFiches, lireFiches } from './fiches';
export { ajouterJournal, verifierJournal } from './journal';
export type { ResultatVerificationJournal } from './chaine';
export { lireMarqueurs, fusionnerMarqueurs, appliquerMarqueurs } from './operationsMarqueurs';
export { MARQUEURS_MAX } from './marqueurs';
export { genererExemples, effacerExemples } from './exemples';
export { restaurerTables, type ResultatRestauration } from './restauration';
export { creerSequentiel, type FileSequentielle } from './sequentiel';
// Écriture atomique avec entrée de journal, pour les opérations d'autres domaines (comptes, paramètres).
export { ecrireEnSerie, EtatModifie, type OperationEcriture, type Preparation } from './ecriture';
export { nouvelUuid, instantIso, sha256Hex } from './empreinte';
export { ecrireFichesTelles, ecrireFicheJournalisee, lireFichesParTranches } from './ecritureTelle';
