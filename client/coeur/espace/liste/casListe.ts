import { TOUS, type Fiche } from './types';
import type { CriteresListe } from './listeVisible';

// Jeu de cas commun aux tests de la liste : accents, casse, nombres, valeurs vides, dates sous plusieurs formes.

export const FICHES_CAS: Fiche[] = [
  { id: 'f01', code: 'DOS-1', nom: 'Élodie Ngoma', date: '15/01/2026', montant: 1500, statut: 'Suivi prénatal actif', observations: 'Enceinte', modifie_le: '2026-03-01T00:00:00.000Z' },
  { id: 'f02', code: 'dos-10', nom: 'elodie ngoma', date: '20/12/2025', montant: '', statut: 'Transférée', observations: 'ENCEINTE de 6 mois', modifie_le: '2026-02-01T00:00:00.000Z' },
  { id: 'f03', code: 'DOS-2', nom: 'Awa Koné', date: '01/02/2026', montant: 200, statut: 'Transférée', observations: 'Cœur régulier', est_exemple: true },
  { id: 'f04', code: 'Dos-3', nom: 'AWA KONE', date: '15/01/2026', montant: '1500', statut: 'À relancer', observations: '' },
  { id: 'f05', code: '', nom: 'Françoise Œuvray', date: '', montant: -40, statut: '', observations: null },
  { id: 'f06', code: 'DOS-4', nom: 'Zoé', date: '2026-01-15', montant: 'abc', statut: 'Suivi prénatal actif' },
  { id: 'f07', code: 'DOS-5', nom: 'éric', date: '31/12/2025', montant: 0, statut: 'a relancer', observations: { note: 'Visite à domicile', n: 2 } },
  { id: 'f08', code: 'DOS-6', nom: 'Éric', date: '1/2/2026', montant: 1e3, statut: 'Transférée', observations: ['CPN1', 'CPN2'] },
  { id: 'f09', nom: 'Abel', montant: 12.5, statut: 'Suivi prénatal actif', observations: 'Accouchée le 02/03/2026' },
  { id: 'f10', code: 'DOS-7', nom: 'abel', date: '15/01/2026', montant: 1500, statut: 'Transférée', observations: 'Tél. 06 123 45 67', est_formation: false },
  { id: 'f11', code: 'DOS-8', nom: ' Élodie', date: '02/03/2026', montant: 99, statut: 'Suivi prénatal actif', observations: 'ELODIE  NGOMA' },
  { id: 'f12', code: 'DOS-9', nom: 'Bintou', date: '15/01/2025', montant: 1500.0, statut: 'Transférée', observations: 'naïve, ça va', version_enregistrement: 3 },
];

export const RECHERCHES_CAS = ['', 'e', 'É', 'elo', 'elod', 'ELODIE', '  awa ', 'kone', '1500', '15/01', '2026-01', 'dos-1', 'ç', 'œ', 'oe', 'naive', 'true', 'undefined', 'null', '{"note"', 'cpn', '  ', 'introuvable'];
export const FILTRES_CAS = [TOUS, 'Transférée', 'À relancer', 'Suivi prénatal actif', ''];
export const TRIS_CAS: CriteresListe['tri'][] = [
  undefined,
  { cle: 'date', nature: 'date', sens: 'asc' },
  { cle: 'date', nature: 'date', sens: 'desc' },
  { cle: 'montant', nature: 'nombre', sens: 'asc' },
  { cle: 'montant', nature: 'nombre', sens: 'desc' },
  { cle: 'nom', nature: 'texte', sens: 'asc' },
  { cle: 'nom', nature: 'texte', sens: 'desc' },
  { cle: 'code', nature: 'texte', sens: 'asc' },
  { cle: 'statut', nature: 'texte', sens: 'desc' },
];

/** Toutes les combinaisons de critères du jeu de cas, avec un nom lisible. */
export function combinaisonsCas(): { nom: string; criteres: CriteresListe }[] {
  const r: { nom: string; criteres: CriteresListe }[] = [];
  for (const recherche of RECHERCHES_CAS)
    for (const filtreStatut of FILTRES_CAS)
      for (const tri of TRIS_CAS)
        r.push({
          nom: `${JSON.stringify(recherche)} | ${filtreStatut} | ${tri ? `${tri.cle} ${tri.nature} ${tri.sens}` : 'sans tri'}`,
          criteres: { recherche, filtreStatut, cleStatut: 'statut', tri },
        });
  return r;
}
