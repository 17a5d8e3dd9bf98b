import type { ChampAgencable, ProfilLargeur } from './types';

export const POIDS_PROFIL: Record<ProfilLargeur, number> = {
  pleine_largeur: 100,
  etendu: 40,
  genereux: 30,
  modere: 20,
  compact: 10,
};

const PLEINE_LARGEUR = [
  /observation/, /commentaire/, /remarque/, /notes?_?long/, /description_?long/,
  /protocole/, /programme_?detail/, /consignes/, /bibliographie/,
];

const COMPACTS_EXACTS = new Set([
  'age', 'coefficient', 'coef', 'credit', 'credits', 'credit_ects', 'credits_ects', 'credit_valides',
  'credits_valides', 'seuil', 'seuil_alerte', 'seuil_mini', 'quantite', 'quantite_stock', 'qte', 'effectif',
  'effectif_presents', 'nouveaux_visiteurs', 'taille_foyer', 'duree', 'duree_jours', 'duree_minutes', 'heures',
  'heures_prevues', 'temps_compose', 'note', 'note_obtenue', 'note_visee', 'taux', 'pourcent', 'pourcentage',
  'rang', 'etage', 'places', 'chambres', 'pax', 'score', 'code_postal', 'cp',
]);

const NON_COMPACTS_NUMERIQUES = [
  'kilometr', 'compteur', 'annee', 'surface', 'superficie', 'montant', 'prix', 'cout', 'valeur', 'budget',
  'solde', 'reste', 'verse', 'attendu', 'salaire', 'loyer', 'taxe',
];

const ETENDUS = [
  'nom_complet', 'nom_prenom', 'client_nom', 'patient_nom', 'conducteur_nom', 'nom_patient', 'nom_client',
  'nom_fidele', 'nom_organisme', 'nom_structure', 'signataire_nom', 'chauffeur', 'beneficiaire', 'employe',
  'salarie', 'fidele', 'responsable', 'prescripteur', 'enseignant', 'designation', 'intitule', 'libelle', 'motif',
  'sujet', 'theme', 'objet', 'formation', 'matiere', 'medicament', 'article', 'prestation', 'evenement', 'email',
  'courriel',
];

const LIEUX = [
  'adresse', 'rue', 'avenue', 'boulevard', 'voie', 'lieu', 'emplacement', 'etablissement', 'universite', 'centre',
  'organisme', 'prestataire', 'fournisseur', 'grossiste', 'bailleur', 'compagnie', 'hotel', 'destination',
  'consulat', 'departement', 'ministere', 'classe_therapeutique', 'categorie', 'rubrique', 'poste', 'volet', 'bloc',
  'service', 'guichet', 'chapitre', 'procedure', 'itineraire', 'trajet', 'bien', 'logement', 'immeuble', 'fonction',
  'signataire_fonction', 'mutuelle', 'entite',
];

const MODERES = [
  'ville', 'commune', 'localite', 'quartier', 'cellule', 'pays', 'zone', 'telephone', 'tel', 'whatsapp', 'date',
  'statut', 'etat', 'mode_', 'sens', 'type_', 'session', 'serie', 'niveau', 'salle', 'amphi', 'rayon', 'creneau',
  'plaque', 'immatriculation', 'lot', 'code', 'ref', 'reference', 'numero', 'num', 'matricule', 'civilite', 'sexe',
  'genre', 'pin', 'identifiant', 'kilometr', 'surface', 'superficie',
];

const contientUn = (texte: string, motifs: readonly string[]) => motifs.some((m) => texte.includes(m));

/** Vrai quand le libellé contient l'un des mots entiers donnés (les lettres accentuées comptent comme lettres). */
function contientMot(libelle: string, mots: readonly string[]): boolean {
  const bas = libelle.toLowerCase();
  return mots.some((mot) => new RegExp(`(^|[^\\p{L}\\p{N}])${mot}([^\\p{L}\\p{N}]|$)`, 'u').test(bas));
}

function profil(champ: ChampAgencable): ProfilLargeur {
  const cle = champ.cle.toLowerCase();
  const type = champ.type;
  if (type === 'textarea' || PLEINE_LARGEUR.some((m) => m.test(cle))) return 'pleine_largeur';
  if (COMPACTS_EXACTS.has(cle) || /^(nb|nombre)_[a-z0-9_]+$/.test(cle) || contientMot(champ.libelle, ['age'])) {
    return 'compact';
  }
  if ((type === 'entier' || type === 'decimal') && !contientUn(cle, NON_COMPACTS_NUMERIQUES)) return 'compact';
  if (type === 'date' || type === 'montant' || type === 'calcule' || type === 'statut') return 'modere';
  if (/^(code|ref|reference|numero|num|matricule)(_|$)/.test(cle)) return 'modere';
  if (type === 'select') {
    const plusLongue = Math.max(0, ...(champ.options ?? []).map((o) => o.length));
    return plusLongue > 24 || contientUn(cle, LIEUX) ? 'genereux' : 'modere';
  }
  if (contientUn(cle, ETENDUS) || champ.libelle.toLowerCase().includes('nom complet')) return 'etendu';
  if (contientUn(cle, LIEUX) || contientMot(champ.libelle, ['adresse'])) return 'genereux';
  if (contientUn(cle, MODERES) || contientMot(champ.libelle, ['ville', 'commune', 'localite', 'téléphone', 'telephone'])) {
    return 'modere';
  }
  if (champ.court) return 'modere';
  return 'genereux';
}

/** Profil de largeur d'un champ sur une ligne de bureau, avec son poids de base. */
export function profilLargeur(champ: ChampAgencable): { profil: ProfilLargeur; poidsBase: number } {
  const p = profil(champ);
  return { profil: p, poidsBase: POIDS_PROFIL[p] };
}
