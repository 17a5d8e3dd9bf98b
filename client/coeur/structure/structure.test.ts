import 'fake-indexeddb/auto';
import { beforeEach, describe, expect, test } from 'vitest';
import { db } from '../stockage/base';
import { appliquerPays, indicatifPays, lireStructure, listePays, paysParCode, structureParDefaut, structureSurDefauts } from './index';

describe('pays', () => {
  test('treize lignes dans l’ordre', () => {
    expect(listePays.map((p) => `${p.code} ${p.indicatif} ${p.devise} ${p.deviseAffichee}`)).toEqual([
      'CM +237 XAF FCFA',
      'CF +236 XAF FCFA',
      'CG +242 XAF FCFA',
      'GA +241 XAF FCFA',
      'TD +235 XAF FCFA',
      'BJ +229 XOF FCFA',
      'BF +226 XOF FCFA',
      'CI +225 XOF FCFA',
      'ML +223 XOF FCFA',
      'NE +227 XOF FCFA',
      'SN +221 XOF FCFA',
      'TG +228 XOF FCFA',
      'CD +243 CDF CDF',
    ]);
    expect(listePays[7].nom).toBe("Côte d'Ivoire");
    expect(listePays[12].nom).toBe('République démocratique du Congo');
  });

  test.each([
    ['SN', 'Sénégal', '+221'],
    ['XX', 'République du Congo', '+242'],
    ['sn', 'République du Congo', '+242'],
    ['', 'République du Congo', '+242'],
  ])('paysParCode(%s)', (code, nom, indicatif) => {
    expect(paysParCode(code).nom).toBe(nom);
    expect(indicatifPays(code)).toBe(indicatif);
  });

  test('appliquerPays : devise et mentions, copie sans toucher l’original', () => {
    const origine = structureParDefaut();
    const rdc = appliquerPays(origine, 'CD');
    expect([rdc.paysCode, rdc.devise, rdc.mentionsDroite]).toEqual([
      'CD',
      'CDF',
      'République démocratique du Congo\nDevise : CDF (CDF)',
    ]);
    expect(appliquerPays(origine, 'CM').mentionsDroite).toBe('Cameroun\nDevise : FCFA (XAF)');
    expect(appliquerPays(origine, 'ZZ').paysCode).toBe('CG');
    expect(origine.paysCode).toBe('CG');
  });
});

describe('structure', () => {
  beforeEach(async () => {
    await db.delete();
    await db.open();
  });

  test('rien d’enregistré → défauts', async () => {
    const s = await lireStructure();
    expect(s).toEqual(structureParDefaut());
    expect(s.nomOrganisme).toBe('Mon Entreprise');
    expect(s.devise).toBe('FCFA');
    expect(s.mentionsDroite).toBe('République du Congo\nDevise : FCFA (XAF)');
  });

  test('membre à membre : un membre présent remplace le défaut, listes comprises', async () => {
    await db.parametres.put({ cle: 'structure', valeur: { nomOrganisme: 'CSI Poto-Poto', niveaux: ['Ministère'], paysCode: 'QQ' } });
    const s = await lireStructure();
    expect(s.nomOrganisme).toBe('CSI Poto-Poto');
    expect(s.niveaux).toEqual(['Ministère']);
    expect(s.villeSignature).toBe('Brazzaville');
    // Un code inconnu reste tel quel ; l'affichage passe par paysParCode.
    expect(s.paysCode).toBe('QQ');
    expect(paysParCode(s.paysCode).indicatif).toBe('+242');
  });

  test('valeur stockée illisible → défauts, et les défauts ne sont jamais partagés', () => {
    expect(structureSurDefauts('texte')).toEqual(structureParDefaut());
    const a = structureSurDefauts(null);
    a.niveaux.push('x');
    expect(structureParDefaut().niveaux).toEqual([]);
  });
});
