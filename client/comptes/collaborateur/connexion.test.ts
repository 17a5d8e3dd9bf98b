import { describe, expect, test } from 'vitest';
import { codeDepuisInvite, ETAT_CONNEXION_DIRECTE, MESSAGES_CONNEXION as M, seConnecter, validerInvitation, type SaisieConnexion } from './connexion';
import type { Envoi } from './reseau';

function maitre(reponses: Record<string, { statut: number; corps: unknown } | 'panne'>) {
  const recues: { chemin: string; corps: Record<string, unknown> }[] = [];
  const envoyer: Envoi = async (chemin, init) => {
    recues.push({ chemin, corps: init.body ? JSON.parse(String(init.body)) : {} });
    const r = reponses[chemin.split('?')[0]];
    if (!r || r === 'panne') throw new TypeError('Failed to fetch');
    return new Response(JSON.stringify(r.corps), { status: r.statut });
  };
  return { envoyer, recues };
}
// Empreinte lisible : le test voit quel secret a été dérivé avec quel sel.
const hacher = async (d: readonly { secret: string; selHex: string }[]) => d.map((x) => `h(${x.secret},${x.selHex})`);
const saisie = (o: Partial<SaisieConnexion> = {}): SaisieConnexion => ({
  identifiant: ' Awa.SF ', motDePasse: 'initial', pin: '111111', nouveauMdp: 'perso-1', nouveauMdpConfirmation: 'perso-1', nouveauPin: '222222', nouveauPinConfirmation: '222222', ...o,
});
const premierAcces = { ...ETAT_CONNEXION_DIRECTE, identifiant: 'awa.sf', nom: 'Awa', sel: 'aa', selInvitation: true, aMotDePasse: true, premierAcces: true, codeInvite: '123456' };

test.each([
  ['123456', '123456'],
  ['12ab34-5678', '123456'],
  ['  98 76 ', '9876'],
])('paramètre invite %j → code %j', (invite, code) => expect(codeDepuisInvite(invite)).toBe(code));

describe('code d’invitation', () => {
  test.each([
    ['12345', {}, M.codeInvalide],
    ['123456', { '/api/wifi/rejoindre': { statut: 400, corps: { ok: false, erreur: 'Cette invitation a déjà été utilisée.' } } }, 'Cette invitation a déjà été utilisée.'],
    ['123456', { '/api/wifi/rejoindre': { statut: 200, corps: { ok: true, identifiant: 'awa' } } }, M.codeRefuse],
    ['123456', {}, M.maitreInjoignable],
  ] as const)('%s → %s', async (code, reponses, erreur) => {
    expect(await validerInvitation(maitre(reponses).envoyer, code, 'x')).toEqual({ ok: false, erreur });
  });

  test('validée : identifiant, sel et premier accès gardés, message de personnalisation', async () => {
    const m = maitre({ '/api/wifi/rejoindre': { statut: 200, corps: { ok: true, identifiant: 'awa.sf', nom_complet: 'Awa Diallo', sel_hex: 'aa', a_mot_de_passe: true, premier_acces: true } } });
    const r = await validerInvitation(m.envoyer, ' 123456 ', 'Navigateur collaborateur');
    expect(m.recues[0].corps).toEqual({ code: '123456', device_label: 'Navigateur collaborateur' });
    expect(r).toEqual({
      ok: true,
      etat: { identifiant: 'awa.sf', nom: 'Awa Diallo', sel: 'aa', selInvitation: true, aMotDePasse: true, premierAcces: true, codeInvite: '123456' },
      information: 'Invitation validée pour Awa Diallo. Connectez-vous et personnalisez immédiatement votre mot de passe et votre PIN.',
    });
  });
});

describe('connexion', () => {
  test.each([
    ['identifiant vide', saisie({ identifiant: '  ' }), M.identifiantVide],
    ['PIN de 5 chiffres', saisie({ pin: '12345' }), M.pinInvalide],
    ['mot de passe vide', saisie({ motDePasse: '' }), M.mdpVide],
    ['nouveau mot de passe court', saisie({ nouveauMdp: 'court', nouveauMdpConfirmation: 'court' }), M.nouveauMdpCourt],
    ['confirmation du mot de passe', saisie({ nouveauMdpConfirmation: 'autre-1' }), M.confirmationMdp],
    ['mot de passe inchangé', saisie({ nouveauMdp: 'initial', nouveauMdpConfirmation: 'initial' }), M.mdpIdentique],
    ['nouveau PIN invalide', saisie({ nouveauPin: '22a222', nouveauPinConfirmation: '22a222' }), M.nouveauPinInvalide],
    ['confirmation du PIN', saisie({ nouveauPinConfirmation: '333333' }), M.confirmationPin],
    ['PIN inchangé', saisie({ nouveauPin: '111111', nouveauPinConfirmation: '111111' }), M.pinIdentique],
  ])('premier accès, %s → message, rien envoyé', async (_cas, s, message) => {
    const m = maitre({});
    const r = await seConnecter(m.envoyer, s, premierAcces, 'x', hacher, () => 'bb');
    expect(r).toMatchObject({ type: 'erreur', message });
    expect(m.recues).toEqual([]);
  });

  test('premier accès réussi : quatre empreintes, nouveau sel, code d’invitation, compte et structure', async () => {
    const m = maitre({ '/api/wifi/login': { statut: 200, corps: { ok: true, token: 'j', compte: { id: 'c', identifiant: 'awa.sf', role: 'operateur' }, structure: { nomOrganisme: 'CSI' } } } });
    const r = await seConnecter(m.envoyer, saisie(), premierAcces, 'Téléphone / Tablette Android', hacher, () => 'bb');
    expect(m.recues[0].corps).toEqual({
      identifiant: 'awa.sf',
      pin_hash_hex: 'h(111111,aa)',
      mot_de_passe_hash_hex: 'h(initial,aa)',
      code_invite: '123456',
      nouveau_sel_hex: 'bb',
      nouveau_pin_hash_hex: 'h(222222,bb)',
      nouveau_mdp_hash_hex: 'h(perso-1,bb)',
      device_label: 'Téléphone / Tablette Android',
    });
    expect(r).toMatchObject({ type: 'connecte', jeton: 'j', compte: { id: 'c' }, structure: { nomOrganisme: 'CSI', devise: expect.any(String) } });
  });

  test('connexion directe au premier accès : le sel demandé une fois, puis la personnalisation sans redemander', async () => {
    const m = maitre({
      '/api/wifi/salt': { statut: 200, corps: { ok: true, sel_hex: 'cc', a_mot_de_passe: false, premier_acces: true } },
      '/api/wifi/login': { statut: 401, corps: { ok: false, erreur: 'Code PIN incorrect.' } },
    });
    const r1 = await seConnecter(m.envoyer, saisie({ motDePasse: '', nouveauMdp: '', nouveauPin: '' }), ETAT_CONNEXION_DIRECTE, 'x', hacher, () => 'bb');
    expect(r1).toMatchObject({ type: 'erreur', message: M.personnaliser, etat: { sel: 'cc', premierAcces: true, aMotDePasse: false } });
    expect(m.recues.map((r) => r.chemin)).toEqual(['/api/wifi/salt?identifiant=awa.sf']);
    if (r1.type !== 'erreur') throw new Error('erreur attendue');
    const r2 = await seConnecter(m.envoyer, saisie({ motDePasse: '' }), r1.etat, 'x', hacher, () => 'bb');
    expect(r2).toMatchObject({ type: 'erreur', message: 'Code PIN incorrect.' });
    expect(m.recues.map((r) => r.chemin)).toEqual(['/api/wifi/salt?identifiant=awa.sf', '/api/wifi/login']);
    expect(m.recues[1].corps.mot_de_passe_hash_hex).toBe('');
  });

  test.each([
    ['sel : compte inconnu', { '/api/wifi/salt': { statut: 404, corps: { ok: false, erreur: 'Identifiant collaborateur introuvable sur l\'appareil maître.' } } }, "Identifiant collaborateur introuvable sur l'appareil maître."],
    ['sel sans erreur', { '/api/wifi/salt': { statut: 200, corps: { ok: true } } }, M.compteIntrouvable],
    ['maître injoignable', {}, M.communication],
    ['connexion sans compte', { '/api/wifi/salt': { statut: 200, corps: { ok: true, sel_hex: 'cc', a_mot_de_passe: true } }, '/api/wifi/login': { statut: 200, corps: { ok: true } } }, M.connexionRefusee],
  ] as const)('%s → %s', async (_cas, reponses, message) => {
    const r = await seConnecter(maitre(reponses).envoyer, saisie(), ETAT_CONNEXION_DIRECTE, 'x', hacher, () => 'bb');
    expect(r).toMatchObject({ type: 'erreur', message });
  });
});
