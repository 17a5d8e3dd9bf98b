import 'fake-indexeddb/auto';
import { beforeEach, describe, expect, test } from 'vitest';
import { module1, module3 } from '../../coeur/catalogue';
import type { DefinitionModule } from '../../coeur/catalogue/types';
import { db } from '../../coeur/stockage/base';
import { baseNeuve } from '../../coeur/stockage/outilsTest';
import { lireProgressions, noterEtEnregistrer } from './depotFormation';
import { badgeModule, lireProgression, MESSAGE_REPONSES_MANQUANTES, noterEvaluation, referenceDiplome } from './progression';
import { questionsEvaluation } from './questions';

const questions = questionsEvaluation(module3);
const bonnes = questions.map((q) => q.bonneIndex);
/** Réponses avec exactement `n` bonnes (les suivantes sont fausses). */
const avecBonnes = (n: number) => bonnes.map((b, i) => (i < n ? b : (b + 1) % 3));

const contexte = (jour: string, maintenantMs: number, apprenant = 'Awa Mbemba') => ({
  apprenant,
  moduleId: module3.id,
  moduleNom: module3.nom,
  aujourdhui: jour,
  maintenantMs,
});

describe('questionsEvaluation', () => {
  test('cinq questions de trois options ; objet, premier champ obligatoire et premier document du module', () => {
    const q = questionsEvaluation(module1);
    expect(q.map((x) => x.id)).toEqual(['q1', 'q2', 'q3', 'q4', 'q5']);
    expect(q.every((x) => x.options.length === 3)).toBe(true);
    expect(q[0].enonce).toBe(`Quel objet métier principal gère le module « ${module1.nom} » ?`);
    expect(q[0].options[q[0].bonneIndex]).toBe('Dossier mère');
    expect(q[1].options[q[1].bonneIndex]).toBe(module1.champs.find((c) => c.obligatoire)?.libelle);
    expect(q[2].options[q[2].bonneIndex]).toBe('Fiche confidentielle de suivi prénatal PTME A4');
    expect(q.map((x) => x.bonneIndex)).toEqual([0, 1, 1, 0, 1]);
  });

  test.each([
    ['aucun champ obligatoire : le premier champ', [{ cle: 'a', libelle: 'Premier', type: 'texte' }, { cle: 'b', libelle: 'Second', type: 'texte' }], 'Premier'],
    ['aucun champ : « Référence »', [], 'Référence'],
  ] as const)('%s', (_cas, champs, attendu) => {
    const m = { ...module1, nom: 'Essai', champs, documents: [] } as unknown as DefinitionModule;
    const q = questionsEvaluation(m);
    expect(q[1].options[1]).toBe(attendu);
    expect(q[2].options[1]).toBe('Document Essai A4');
  });
});

describe('notation', () => {
  test.each([
    [5, 20, true, `Évaluation réussie pour « ${module3.nom} » : 20/20 (5/5 bonnes réponses). Certificat officiel débloqué !`],
    [4, 16, true, `Évaluation réussie pour « ${module3.nom} » : 16/20 (4/5 bonnes réponses). Certificat officiel débloqué !`],
    [3, 12, false, 'Note obtenue : 12/20 (3/5). Le seuil requis est de 14/20 — relisez le guide et réessayez.'],
    [0, 0, false, 'Note obtenue : 0/20 (0/5). Le seuil requis est de 14/20 — relisez le guide et réessayez.'],
  ])('%i bonne(s) réponse(s) → %i/20', (n, note, reussi, message) => {
    const r = noterEvaluation(questions, avecBonnes(n), { ...contexte('13/12/2026', 1765000001234), precedent: undefined });
    expect(r.ok).toBe(true);
    if (!r.ok) return;
    expect(r.message).toBe(message);
    expect(r.progression).toMatchObject({ note, etat: reussi ? 'reussi' : 'en_cours', reference: 'CERT-PTM-MODULE3-1234' });
    expect(r.progression.date_reussite).toBe(reussi ? '13/12/2026' : undefined);
    expect(badgeModule(r.progression).texte).toBe(reussi ? 'Réussi' : 'À reprendre');
  });

  test('une question sans réponse bloque la notation et rien n’est stocké', async () => {
    await baseNeuve();
    const reponses = [...bonnes];
    reponses[4] = undefined as unknown as number;
    const r = await noterEtEnregistrer(questions, reponses, contexte('13/12/2026', 1));
    expect(r).toEqual({ ok: false, message: MESSAGE_REPONSES_MANQUANTES });
    expect(MESSAGE_REPONSES_MANQUANTES).toBe("Répondez à l'ensemble des 5 questions avant de valider votre évaluation.");
    expect(await db.formation.count()).toBe(0);
    expect(badgeModule(undefined).texte).toBe('À commencer');
  });
});

describe('progression stockée', () => {
  beforeEach(baseNeuve);

  test('8 puis 16 puis 8 : référence de la première tentative, dates du jour de la réussite, meilleure note gardée', async () => {
    const a = await noterEtEnregistrer(questions, avecBonnes(2), contexte('01/12/2026', 1765000005555));
    expect(a.ok && a.message).toBe('Note obtenue : 8/20 (2/5). Le seuil requis est de 14/20 — relisez le guide et réessayez.');
    let p = (await lireProgressions('Awa Mbemba'))[module3.id];
    expect(p).toMatchObject({ id: 'Awa Mbemba::module3', note: 8, etat: 'en_cours', reference: 'CERT-PTM-MODULE3-5555' });
    expect(p.date_reussite).toBeUndefined();
    expect(p.date_delivrance).toBeUndefined();

    await noterEtEnregistrer(questions, avecBonnes(4), contexte('05/12/2026', 1765000009999));
    p = (await lireProgressions('Awa Mbemba'))[module3.id];
    expect(p).toMatchObject({ note: 16, etat: 'reussi', reference: 'CERT-PTM-MODULE3-5555', date_reussite: '05/12/2026', date_delivrance: '05/12/2026' });

    const c = await noterEtEnregistrer(questions, avecBonnes(2), contexte('09/12/2026', 1765000000042));
    expect(c.ok && c.message).toBe('Note obtenue : 8/20 (2/5). Le seuil requis est de 14/20 — relisez le guide et réessayez.');
    await noterEtEnregistrer(questions, avecBonnes(5), contexte('10/12/2026', 1765000000043));
    p = (await lireProgressions('Awa Mbemba'))[module3.id];
    expect(p).toMatchObject({ note: 20, etat: 'reussi', reference: 'CERT-PTM-MODULE3-5555', date_reussite: '05/12/2026', date_delivrance: '05/12/2026' });
    expect(await db.formation.count()).toBe(1);
  });

  test('deux comptes au même nom complet partagent la progression ; un autre nom ne la voit pas', async () => {
    // Les deux comptes n'ont en commun que leur nom complet : c'est lui, l'apprenant.
    await noterEtEnregistrer(questions, avecBonnes(5), contexte('02/12/2026', 1000, 'Awa Mbemba'));
    expect((await lireProgressions('Awa Mbemba'))[module3.id]?.note).toBe(20);
    expect(await lireProgressions('Awa Mbemba ')).toEqual({});
    expect(await lireProgressions('Clarisse Ngoma')).toEqual({});
  });

  test('lecture prudente : note non numérique, dates et référence non textuelles, module illisible', async () => {
    await db.formation.bulkPut([
      { id: 'Awa::module1', apprenant_id: 'Awa', module_id: 'module1', etat: 'reussi', note: '18', date_reussite: 3, reference: null },
      { id: 'Awa::x', apprenant_id: 'Awa', module_id: 7, note: 20 },
      { id: 'Bea::module2', apprenant_id: 'Bea', module_id: 'module2', note: 20 },
    ]);
    const lues = await lireProgressions('Awa');
    expect(Object.keys(lues)).toEqual(['module1']);
    expect(lues.module1).toMatchObject({ etat: 'en_cours', note: undefined, date_reussite: undefined, reference: undefined });
    expect(badgeModule(lues.module1).texte).toBe('À commencer');
    expect(lireProgression({ apprenant_id: 'Awa', module_id: 'module2', note: Number.NaN }, 'Awa')?.note).toBeUndefined();
    // Une référence illisible est refaite à la tentative suivante, puis fixée.
    await noterEtEnregistrer(questionsEvaluation(module1), questionsEvaluation(module1).map((q) => q.bonneIndex), {
      ...contexte('03/12/2026', 1765000000777, 'Awa'),
      moduleId: module1.id,
      moduleNom: module1.nom,
    });
    expect((await lireProgressions('Awa')).module1).toMatchObject({ note: 20, reference: 'CERT-PTM-MODULE1-0777', date_reussite: '03/12/2026' });
  });
});

test('diplôme : une nouvelle référence à chaque ouverture (derniers chiffres de l’instant)', () => {
  expect(referenceDiplome(1765000001234)).toBe('DIPL-PTM-1234');
  expect(referenceDiplome(1765000001235)).not.toBe(referenceDiplome(1765000001234));
});
