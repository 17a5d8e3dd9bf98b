import 'fake-indexeddb/auto';
import { beforeEach, describe, expect, test } from 'vitest';
import { db } from '../../coeur/stockage/base';
import { META_INVITATIONS } from '../../coeur/stockage/clesStockage';
import { baseNeuve, journalOrdonne } from '../../coeur/stockage/outilsTest';
import type { Invitation } from '../../coeur/socle/etatPartage';
import {
  ajouterInvitation,
  creerInvitation,
  genererCodeInvitation,
  INVITATIONS_MAX,
  messageInvitation,
  urlBaseInvitation,
  verifierInvitation,
} from './invitations';
import { basculerAcces, creerCollaborateur, identifiantPris, MESSAGE_CHAMPS_CREATION, validerCodeInvitation, type SaisieCollaborateur } from './collaborateurs';
import { hacherSecret } from '../securite';

const T0 = Date.parse('2026-12-13T08:00:00.000Z');
const invitation = (sur: Partial<Invitation> = {}): Invitation => ({ ...creerInvitation('c1', 'awa.k', 'Awa Kouka', '+242', 'http://10.0.0.5:47820/', T0, '042137'), ...sur });

describe('invitation', () => {
  test('code : entier 32 bits modulo 1 000 000 sur 6 chiffres ; lien sans « / » final ; échéance à 15 min', () => {
    expect([0, 7, 4294967295, 1000000, 999999].map((n) => genererCodeInvitation(() => n))).toEqual(['000000', '000007', '967295', '000000', '999999']);
    expect(genererCodeInvitation()).toMatch(/^\d{6}$/);
    expect(invitation()).toEqual({
      code: '042137',
      collaborateur_id: 'c1',
      identifiant: 'awa.k',
      nom_complet: 'Awa Kouka',
      telephone_whatsapp: '+242',
      lien_local: 'http://10.0.0.5:47820/rejoindre-equipe?invite=042137',
      cree_le: '2026-12-13T08:00:00.000Z',
      expire_le: '2026-12-13T08:15:00.000Z',
      expire_le_ms: T0 + 900000,
      statut: 'active',
    });
    expect(creerInvitation('c', 'i', 'n', '', 'http://x//', T0, '1').lien_local).toBe('http://x/rejoindre-equipe?invite=1');
  });

  test.each([
    ['annulée avant tout', { statut: 'annulee' }, '999999', T0 + 10 ** 9, 'Cette invitation a été annulée.'],
    ['consommée avant l’expiration', { statut: 'consommee' }, '999999', T0 + 10 ** 9, 'Cette invitation a déjà été utilisée.'],
    ['expirée avant le code', {}, '999999', T0 + 900001, 'Cette invitation de 15 minutes a expiré. Demandez-en une nouvelle au propriétaire.'],
    ['code faux', {}, '042138', T0, "Code d'invitation incorrect."],
    ['milliseconde exacte de l’échéance', {}, ' 042137 ', T0 + 900000, ''],
  ])('verifierInvitation : %s', (_nom, sur, code, maintenant, raison) => {
    expect(verifierInvitation(invitation(sur), code, maintenant)).toEqual({ valide: raison === '', raison });
  });

  test('liste : la nouvelle en tête, la 31e pousse la plus ancienne dehors', () => {
    let liste: Invitation[] = [];
    for (let i = 0; i < INVITATIONS_MAX + 1; i++) liste = ajouterInvitation(liste, invitation({ code: String(i).padStart(6, '0') }));
    expect(liste).toHaveLength(30);
    expect(liste[0].code).toBe('000030');
    expect(liste.at(-1)?.code).toBe('000001');
  });

  test('adresse de base : celle du serveur actif, sinon l’origine de la page', () => {
    expect(urlBaseInvitation({ actif: true, url_base: 'http://10.0.0.5:47820' }, 'kaloma://localhost')).toBe('http://10.0.0.5:47820');
    expect(urlBaseInvitation({ actif: true, url_base: '' }, 'kaloma://localhost')).toBe('kaloma://localhost');
    expect(urlBaseInvitation({ actif: false, url_base: 'http://10.0.0.5:47820' }, 'kaloma://localhost')).toBe('kaloma://localhost');
  });

  test('message WhatsApp : 18 lignes exactes, heure locale HH:MM, nom Wi-Fi vide', () => {
    const inv = invitation({ expire_le: new Date(2026, 11, 13, 7, 5, 59).toISOString() });
    const lignes = messageInvitation('KALOMA PTME', inv, '', 'Mme Directrice').split('\n');
    expect(lignes).toEqual([
      "*KALOMA | Invitation à rejoindre l'équipe*",
      '',
      'Bonjour *Awa Kouka*,',
      '',
      'Votre accès collaborateur à *KALOMA PTME* est prêt.',
      '',
      "*1. Rejoignez le Wi-Fi de l'équipe*",
      "Connectez votre appareil à le réseau Wi-Fi de l'équipe. L'appareil maître doit être allumé et le partage local actif.",
      '',
      '*2. Ouvrez votre invitation*',
      'http://10.0.0.5:47820/rejoindre-equipe?invite=042137',
      "Code d'invitation : *042137*",
      "Valable jusqu'à *07:05*, soit 15 minutes après sa génération.",
      '',
      '*3. Connectez-vous à votre compte*',
      "Sur « Rejoindre l'équipe », saisissez le code d'invitation. Sur « Connexion collaborateur », utilisez votre identifiant *awa.k*, votre mot de passe et votre PIN personnel à six chiffres.",
      '',
      'Si votre invitation a expiré, demandez-en une nouvelle à Mme Directrice.',
    ]);
    expect(messageInvitation('KALOMA PTME', inv, 'Maternité-5G', 'X').split('\n')[7]).toBe(
      "Connectez votre appareil à Maternité-5G. L'appareil maître doit être allumé et le partage local actif.",
    );
  });
});

describe('collaborateurs dans le stockage', () => {
  beforeEach(baseNeuve);
  const saisie = (sur: Partial<SaisieCollaborateur> = {}): SaisieCollaborateur => ({
    nomComplet: ' Awa Kouka ',
    identifiant: '  Awa.K ',
    motDePasse: 'soleil',
    pin: '135791',
    role: 'operateur',
    telephone: ' +242 ',
    ...sur,
  });

  test.each([
    ['nom vide', { nomComplet: '  ' }],
    ['identifiant vide', { identifiant: ' ' }],
    ['mot de passe de 5 caractères', { motDePasse: '12345' }],
    ['PIN de 5 chiffres', { pin: '12345' }],
    ['PIN non numérique', { pin: '12345a' }],
  ])('refus (%s) : message unique, rien d’écrit', async (_nom, sur) => {
    expect(await creerCollaborateur(saisie(sur), 'proprietaire', 'http://x')).toEqual({ ok: false, message: MESSAGE_CHAMPS_CREATION });
    expect(await db.comptes.count()).toBe(0);
    expect(await db.journal.count()).toBe(0);
  });

  test('création : identifiant normalisé, secrets hachés (six espaces comptent), invitation en tête, journal ; doublon refusé quelle que soit la casse', async () => {
    await db.comptes.put({ id: 'p', identifiant: 'Directrice', role: 'proprietaire', actif: true });
    await db.meta.put({ cle: META_INVITATIONS, valeur: [invitation({ code: '111111' })] });
    const r = await creerCollaborateur(saisie({ motDePasse: '      ' }), 'directrice', 'http://10.0.0.5:47820');
    expect(r.ok).toBe(true);
    const { compte, invitation: inv } = r.valeur!;
    expect(r.message).toBe(`Collaborateur créé (premier accès protégé). Invitation ${inv.code} valable 15 minutes prête.`);
    expect(compte).toMatchObject({ identifiant: 'awa.k', nom_affiche: 'awa.k', nom_complet: 'Awa Kouka', role: 'operateur', actif: true, premier_acces: true, telephone_whatsapp: '+242' });
    expect(compte.sel_hex).toMatch(/^[0-9a-f]{32}$/);
    expect(compte.mot_de_passe_hash_hex).toBe(await hacherSecret('      ', compte.sel_hex));
    expect(compte.pin_hash_hex).toBe(await hacherSecret('135791', compte.sel_hex));
    expect(await db.comptes.get(compte.id)).toEqual(compte);
    const liste = (await db.meta.get(META_INVITATIONS))?.valeur as Invitation[];
    expect(liste.map((i) => i.code)).toEqual([inv.code, '111111']);
    expect(inv).toMatchObject({ collaborateur_id: compte.id, telephone_whatsapp: '+242', lien_local: `http://10.0.0.5:47820/rejoindre-equipe?invite=${inv.code}` });
    expect((await journalOrdonne()).map((e) => [e.utilisateur, e.action, e.cible, e.details])).toEqual([['directrice', 'AJOUT_COLLABORATEUR', 'awa.k', 'operateur']]);
    expect(JSON.stringify(await journalOrdonne())).not.toContain(compte.pin_hash_hex);

    for (const id of ['AWA.K', ' awa.k', 'DIRECTRICE']) {
      expect(await creerCollaborateur(saisie({ identifiant: id }), 'directrice', 'http://x')).toEqual({ ok: false, message: 'Cet identifiant existe déjà sur cet appareil.' });
    }
    expect(identifiantPris([{ identifiant: 'revoque' }], ' REVOQUE ')).toBe(true);
    expect(await db.comptes.count()).toBe(2);
  }, 30_000);

  test('révoquer puis réactiver : enregistrement entier, journal, propriétaire intouchable', async () => {
    const c = { id: 'c1', identifiant: 'awa.k', nom_affiche: 'awa.k', nom_complet: 'Awa', role: 'gestionnaire', sel_hex: 's', pin_hash_hex: 'h', actif: true, cree_le: 'x' };
    await db.comptes.put(c);
    expect(await basculerAcces(c, 'directrice')).toEqual({ ok: true, message: 'Accès de awa.k révoqué immédiatement.' });
    expect(await db.comptes.get('c1')).toEqual({ ...c, actif: false });
    expect(await basculerAcces({ ...c, actif: false }, 'directrice')).toEqual({ ok: true, message: 'Compte awa.k réactivé.' });
    expect((await journalOrdonne()).map((e) => [e.action, e.cible, e.details])).toEqual([
      ['REVOCATION_COLLAB', 'awa.k', 'gestionnaire'],
      ['REACTIVATION_COLLAB', 'awa.k', 'gestionnaire'],
    ]);
    expect((await basculerAcces({ ...c, id: 'p', role: 'proprietaire' }, 'directrice')).ok).toBe(false);
  });

  test('vérifier un code à la main : refus dans l’ordre, codes en double tous consommés, noms de la plus récente', async () => {
    const maintenant = T0 + 1000;
    await db.meta.put({
      cle: META_INVITATIONS,
      valeur: [
        invitation({ nom_complet: 'Récente', identifiant: 'recente' }),
        invitation({ code: '555555', statut: 'consommee' }),
        invitation({ nom_complet: 'Ancienne', identifiant: 'ancienne' }),
      ],
    });
    expect((await validerCodeInvitation('12345', maintenant)).message).toBe("Saisissez le code d'invitation à 6 chiffres.");
    expect((await validerCodeInvitation('000000', maintenant)).message).toBe("Aucun code d'invitation correspondant trouvé sur cet appareil maître.");
    expect((await validerCodeInvitation('555555', maintenant)).message).toBe('Cette invitation a déjà été utilisée.');
    expect((await validerCodeInvitation('042137', T0 + 900001)).message).toMatch(/a expiré/);
    const r = await validerCodeInvitation(' 042137 ', maintenant);
    expect(r.message).toBe('Invitation 042137 vérifiée et validée pour Récente (recente). Ce collaborateur peut se connecter.');
    const stockee = (await db.meta.get(META_INVITATIONS))?.valeur as Invitation[];
    expect(stockee.map((i) => i.statut)).toEqual(['consommee', 'consommee', 'consommee']);
    expect((await journalOrdonne()).map((e) => [e.utilisateur, e.action, e.cible, e.details])).toEqual([['recente', 'INVITATION_VALIDEE', '042137', '15min_ok']]);
  });
});
