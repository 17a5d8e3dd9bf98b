import type { DefinitionModule } from '../../coeur/catalogue/types';

// Évaluation d'un module : cinq questions tirées de sa définition, notées sur 20.

export const SEUIL_REUSSITE = 14;
export const POINTS_PAR_BONNE_REPONSE = 4;
export const NOMBRE_QUESTIONS = 5;

export interface Question {
  id: string;
  enonce: string;
  options: readonly string[];
  bonneIndex: number;
}

/** Libellé du premier champ obligatoire, sinon du premier champ, sinon « Référence ». */
function libelleReference(module: DefinitionModule): string {
  const champ = module.champs.find((c) => c.obligatoire === true) ?? module.champs[0];
  return champ?.libelle || 'Référence';
}

function nomPremierDocument(module: DefinitionModule): string {
  return module.documents[0]?.nom || `Document ${module.nom} A4`;
}

export function questionsEvaluation(module: DefinitionModule): Question[] {
  return [
    {
      id: 'q1',
      enonce: `Quel objet métier principal gère le module « ${module.nom} » ?`,
      options: [module.objetCentral, 'Un compte cloud distant', "Un réglage d'imprimante système"],
      bonneIndex: 0,
    },
    {
      id: 'q2',
      enonce: `Lequel de ces champs appartient au formulaire du module « ${module.nom} » ?`,
      options: ['Clé API distante', libelleReference(module), 'Mot de passe serveur'],
      bonneIndex: 1,
    },
    {
      id: 'q3',
      enonce: 'Quel document officiel ce module permet-il d\'éditer ?',
      options: ['Aucun document', nomPremierDocument(module), 'Une page web externe'],
      bonneIndex: 1,
    },
    {
      id: 'q4',
      enonce: 'Où sont enregistrées vos données saisies en mode formation ?',
      options: [
        "Dans un espace d'entraînement isolé qui ne modifie jamais les données réelles",
        "Elles remplacent définitivement les données réelles de l'entreprise",
        'Sur un serveur externe sur Internet',
      ],
      bonneIndex: 0,
    },
    {
      id: 'q5',
      enonce: "Comment utiliser l'application sur le terrain en cas de coupure ou de saisie papier ?",
      options: [
        'Attendre une connexion Internet obligatoire',
        "Imprimer une Fiche vierge depuis la liste puis reporter sans doublon dans l'application",
        'Supprimer la base locale avant chaque saisie',
      ],
      bonneIndex: 1,
    },
  ];
}
