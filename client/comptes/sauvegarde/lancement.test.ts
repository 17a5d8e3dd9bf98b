import 'fake-indexeddb/auto';
import { beforeEach, expect, test } from 'vitest';
import { enregistrerFiche } from '../../coeur/stockage';
import { baseNeuve } from '../../coeur/stockage/outilsTest';
import { noterSauvegarde } from './etat';
import { suivreChangementsNonSauvegardes } from './lancement';

beforeEach(baseNeuve);

// La question avant de quitter lit ce suivi sans attendre : il doit suivre chaque écriture, pas une relecture périodique.
test('suivi des changements non sauvegardés : une fiche enregistrée compte aussitôt, une sauvegarde remet à zéro', async () => {
  const valeurs: boolean[] = [];
  const guetteurs: Array<() => void> = [];
  const atteindre = (n: number) =>
    new Promise<void>((ok) => {
      const verifier = () => valeurs.length >= n && ok();
      guetteurs.push(verifier);
      verifier();
    });
  const arreter = suivreChangementsNonSauvegardes((v) => {
    valeurs.push(v);
    for (const g of guetteurs) g();
  });
  try {
    await atteindre(1);
    expect(valeurs).toEqual([false]);
    await enregistrerFiche('dossiers_meres_ptme', { id: 'f1', statut: 'Suivie' }, 'u');
    await atteindre(2);
    expect(valeurs.at(-1)).toBe(true);
    await noterSauvegarde(new Date(Date.now() + 1000), false);
    await atteindre(3);
    expect(valeurs.at(-1)).toBe(false);
  } finally {
    arreter();
  }
});
