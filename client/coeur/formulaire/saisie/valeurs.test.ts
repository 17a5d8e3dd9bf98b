import { describe, expect, test } from 'vitest';
import { catalogue, module1, module4, moduleParId, type IdModule } from '../../catalogue';
import { aujourdhuiFr } from '../../champs';
import { erreursFormulaire, valeursEdition, valeursNouvelleFiche } from './valeurs';

describe('ouverture du formulaire', () => {
  test('nouvelle fiche de module1 : code automatique, inclusion du jour, terme et stade à choisir, statut de suivi, nombres vides, calculés à 0', () => {
    const v = valeursNouvelleFiche(module1, null);
    expect(v.code_patiente).toMatch(/^DOS-\d{4}-\d{4}$/);
    expect(v.date_inclusion).toBe(aujourdhuiFr());
    expect(v.terme_prevu).toBe('');
    expect(v.stade_clinique).toBe('');
    expect(v.statut).toBe('Suivi prénatal actif');
    expect([v.quantite, v.prix_unitaire, v.montant_verse]).toEqual(['', '', '']);
    expect([v.montant_total, v.reste_a_payer]).toEqual([0, 0]);
  });

  test('le brouillon prime, les champs vides du brouillon reprennent leur défaut, un id de brouillon est ignoré', () => {
    const v = valeursNouvelleFiche(module1, { id: 'x', centre_suivi: 'CSI Talangaï', quantite: 4, prix_unitaire: 2500, statut: '' });
    expect(v).toMatchObject({ centre_suivi: 'CSI Talangaï', quantite: 4, montant_total: 10000, statut: 'Suivi prénatal actif' });
    expect(v).not.toHaveProperty('id');
  });

  test('modification : valeurs stockées, absentes en texte vide, et id', () => {
    const v = valeursEdition(module1, { id: 'abc', centre_suivi: 'A', quantite: 2, est_exemple: true });
    expect(v).toMatchObject({ id: 'abc', centre_suivi: 'A', quantite: 2, observations: '' });
    expect(v).not.toHaveProperty('est_exemple');
  });
});

describe('contrôles à l’enregistrement', () => {
  test('chaque champ reçoit sa première erreur', () => {
    const v = { ...valeursNouvelleFiche(module1, null), centre_suivi: '  ', quantite: -3, date_inclusion: '31/04/2026', identifiant_anonymise: 'M.N.' };
    expect(erreursFormulaire(module1, v)).toEqual({
      centre_suivi: 'Le champ « Centre de santé / Maternité » est obligatoire.',
      quantite: 'Le champ « CPN réalisées » ne peut pas être négatif.',
      date_inclusion: "La date 31/04/2026 n'existe pas dans le calendrier.",
      terme_prevu: 'Le champ « Terme prévu (DPA) » est obligatoire.',
      stade_clinique: 'Le champ « Stade clinique OMS » est obligatoire.',
      prix_unitaire: 'Le champ « Dotation kit CPN » est obligatoire.',
      montant_verse: 'Le champ « Subvention couverte » est obligatoire.',
    });
  });
});

// Faits cliniques et dates à venir : jamais proposés, la personne qui saisit les choisit.
const A_CHOISIR: Record<IdModule, string[]> = {
  module1: ['terme_prevu', 'stade_clinique'],
  module2: ['prochain_rdv_arv', 'protocole_arv', 'charge_virale_resultat', 'statut'],
  module3: ['voie_accouchement', 'prophylaxie_enfant', 'mode_allaitement', 'statut'],
  module4: ['date_resultat', 'type_test_pcr', 'cotrimoxazole_actif', 'statut'],
  module5: ['prochaine_visite'],
};
// Seules valeurs encore proposées : le code, la date de l'événement saisi et les états de suivi.
const PROPOSES: Record<IdModule, string[]> = {
  module1: ['code_patiente', 'date_inclusion', 'statut'],
  module2: ['code_dispensation', 'date_dispensation'],
  module3: ['code_naissance', 'date_accouchement'],
  module4: ['code_examen', 'date_prelevement'],
  module5: ['code_visite', 'date_visite', 'type_accompagnement', 'statut'],
};

describe('nouvelle fiche : aucune valeur clinique inventée', () => {
  test.each(catalogue.map((m) => [m.id, m] as const))('%s : enregistrement refusé tant que les champs cliniques ne sont pas choisis', (id, m) => {
    const nouvelle = valeursNouvelleFiche(m, null);
    const proposes = m.champs.filter((c) => c.type !== 'calcule' && nouvelle[c.cle] !== '').map((c) => c.cle);
    expect(proposes).toEqual(PROPOSES[id]);
    // Ce qu'une utilisatrice tape (textes, nombres), pris dans le premier exemple ; rien n'est choisi dans les listes.
    const exemple = m.exemples[0];
    const tape = m.champs.filter((c) => ['texte', 'textarea', 'entier', 'montant'].includes(c.type) && nouvelle[c.cle] === '');
    const saisie = { ...nouvelle, ...Object.fromEntries(tape.map((c) => [c.cle, exemple[c.cle]])) };
    const attendues = A_CHOISIR[id].filter((cle) => cle !== 'date_resultat');
    const erreurs = erreursFormulaire(m, saisie);
    expect(Object.keys(erreurs).sort()).toEqual([...attendues].sort());
    for (const cle of attendues) expect(erreurs[cle]).toBe(`Le champ « ${m.champs.find((c) => c.cle === cle)!.libelle} » est obligatoire.`);
    // Une fois choisis, la fiche s'enregistre.
    const choisie = { ...saisie, ...Object.fromEntries(A_CHOISIR[id].map((cle) => [cle, exemple[cle]])) };
    expect(erreursFormulaire(m, choisie)).toEqual({});
  });

  test('examen PCR : la date de résultat n’est exigée qu’une fois un résultat choisi', () => {
    const base = { ...moduleParId('module4').exemples[0], date_resultat: '' };
    const cas: [string, string[]][] = [
      ['', ['statut']],
      ['En attente résultat labo', []],
      ['Négatif — Non infecté', ['date_resultat']],
      ['Positif — Mis sous ARV pédiatrique', ['date_resultat']],
    ];
    for (const [statut, erreurs] of cas) expect(Object.keys(erreursFormulaire(module4, { ...base, statut })), statut).toEqual(erreurs);
  });

  test('« Pas de prélèvement à cette visite » est un résultat de charge virale possible', () => {
    const cv = moduleParId('module2').champs.find((c) => c.cle === 'charge_virale_resultat')!;
    expect(cv.options).toContain('Pas de prélèvement à cette visite');
  });
});
