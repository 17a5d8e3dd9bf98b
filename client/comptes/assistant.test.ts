// @vitest-environment jsdom
import { beforeEach, expect, test } from 'vitest';
import { enregistrerBrouillon, filtrerPin, restaurerBrouillon, SAISIE_INITIALE, structureInitiale, validerAssistant } from './assistant';

beforeEach(() => localStorage.clear());

test('validation dans l’ordre : identifiant, puis PIN de six chiffres exactement', () => {
  expect(validerAssistant({ identifiant: '  ', pin: '12' })).toBe("L'identifiant Propriétaire est obligatoire.");
  expect(validerAssistant({ identifiant: 'a', pin: '12345' })).toBe('Le code PIN doit comporter exactement 6 chiffres.');
  expect(validerAssistant({ identifiant: 'a', pin: '123456' })).toBeNull();
  expect(filtrerPin('12a3-4 5678')).toBe('123456');
});

test('identité écrite : valeurs par défaut des champs vides et pays choisi', () => {
  const s = structureInitiale({ ...SAISIE_INITIALE, paysCode: 'CD', nomOrganisme: '  ', villeSignature: '', signataireNom: ' Awa ', signataireFonction: '  ' });
  expect(s).toEqual({
    nomOrganisme: 'Mon Entreprise', niveaux: [], paysCode: 'CD', devise: 'CDF',
    mentionsDroite: 'République démocratique du Congo\nDevise : CDF (CDF)', villeSignature: 'Brazzaville',
    signataireTitre: '', signataireNom: 'Awa', signataireFonction: 'Le Responsable',
    afficherLogo: false, apposerSignature: false, apposerCachet: false,
  });
});

test('le brouillon garde l’étape et les textes mais jamais le PIN ; une valeur mal typée est ignorée', () => {
  enregistrerBrouillon({ ...SAISIE_INITIALE, etape: 2, identifiant: 'Chef', pin: '424242', nomOrganisme: 'CSI Bacongo', paysCode: 'GA' });
  expect(localStorage.getItem('kaloma-assistant-draft-v1')).not.toContain('424242');
  expect(restaurerBrouillon()).toEqual({ ...SAISIE_INITIALE, etape: 2, identifiant: 'Chef', nomOrganisme: 'CSI Bacongo', paysCode: 'GA', pin: '' });
  localStorage.setItem('kaloma-assistant-draft-v1', JSON.stringify({ etape: '2', identifiant: 7, villeSignature: 'Pointe-Noire' }));
  expect(restaurerBrouillon()).toEqual({ ...SAISIE_INITIALE, villeSignature: 'Pointe-Noire' });
  localStorage.setItem('kaloma-assistant-draft-v1', '{pas du json');
  expect(restaurerBrouillon()).toEqual(SAISIE_INITIALE);
});
