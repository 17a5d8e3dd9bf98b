import { beforeAll, describe, expect, test } from 'vitest';
import type { Compte } from '../coeur/droits/compte';
import { deciderDemarrage, RAISON_DEMARRAGE } from './demarrageSession';
import { comptesProposes, texteEtatPin, verifierDeverrouillage } from './deverrouillage';
import { genererSelHex, hacherSecret } from './securite';

async function compte(identifiant: string, pin: string, actif = true): Promise<Compte> {
  const sel_hex = genererSelHex();
  return {
    id: crypto.randomUUID(), identifiant, nom_affiche: identifiant, nom_complet: identifiant, role: 'proprietaire',
    sel_hex, pin_hash_hex: await hacherSecret(pin, sel_hex), actif, cree_le: new Date().toISOString(),
  };
}

let comptes: Compte[];
beforeAll(async () => {
  comptes = [await compte('Directrice', '135790'), await compte('ancien', '111111', false)];
}, 60_000);

describe('contrôle du code PIN', () => {
  test.each([
    ['  ', '135790', 'Sélectionnez ou saisissez votre identifiant.', false],
    ['directrice', '12345', 'Saisissez votre code PIN personnel à 6 chiffres.', false],
    ['inconnu', '135790', 'Identifiant introuvable sur cet appareil.', false],
    ['ANCIEN', '111111', 'Ce compte a été révoqué par le Propriétaire.', false],
    ['directrice', '135791', 'Code PIN incorrect. Veuillez réessayer.', true],
  ])('identifiant « %s », PIN %s → %s', async (identifiant, pin, message, viderPin) => {
    expect(await verifierDeverrouillage(comptes, identifiant, pin)).toEqual({ ok: false, message, viderPin });
  }, 30_000);

  test('identifiant saisi en minuscules et entouré d’espaces : le bon PIN déverrouille', async () => {
    const r = await verifierDeverrouillage(comptes, '  directrice ', '135790');
    expect(r.ok && r.compte.identifiant).toBe('Directrice');
  }, 30_000);
});

test('textes d’état du PIN et comptes proposés (jamais un compte révoqué)', () => {
  expect([0, 4, 6].map((n) => texteEtatPin(n, false))).toEqual(['Saisissez vos 6 chiffres', '4 / 6 chiffres saisis', 'PIN complet — prêt à déverrouiller']);
  expect(texteEtatPin(6, true)).toBe('Vérification sécurisée…');
  expect(comptesProposes(comptes)).toEqual({ actifs: [comptes[0]], preselection: 'Directrice' });
  expect(comptesProposes([comptes[1]]).preselection).toBe('ancien');
});

test('décision de démarrage : assistant, session reprise, ou verrou pour un marqueur périmé ou révoqué', () => {
  expect(deciderDemarrage([], 'quelconque')).toEqual({ etape: 'initialisation' });
  expect(deciderDemarrage(comptes, comptes[0].id)).toEqual({ etape: 'session', compte: comptes[0] });
  for (const marqueur of [null, 'inconnu', comptes[1].id]) {
    expect(deciderDemarrage([comptes[1], comptes[0]], marqueur)).toEqual({ etape: 'verrou', compte: comptes[1], raison: RAISON_DEMARRAGE });
  }
});
