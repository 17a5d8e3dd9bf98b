import 'fake-indexeddb/auto';
import { afterEach, beforeEach, describe, expect, test, vi } from 'vitest';
import { NOM_FONCTION_HOTE } from '../../coeur/hote/detection';
import { ETAT_SERVEUR_INACTIF } from '../../coeur/hote/serveurLan';
import { baseNeuve, journalOrdonne } from '../../coeur/stockage/outilsTest';
import { creerInvitation } from '../equipe/invitations';
import { basculerPartage, deconnecterTousAppareils, leverEssaisRefuses, MESSAGE_NATIF_SEULEMENT, revoquerAppareil } from './panneau';

const hote = globalThis as unknown as Record<string, unknown>;
const inactif = { ...ETAT_SERVEUR_INACTIF, sessions: [] };
const actif = { ...inactif, actif: true, url_base: 'http://10.0.0.5:47820' };
const instantane = vi.fn(async () => '{"instantane":1}');

beforeEach(baseNeuve);
afterEach(() => {
  delete hote[NOM_FONCTION_HOTE];
  instantane.mockClear();
});

describe('interrupteur du partage', () => {
  test('sans hôte : message du serveur natif, rien d’autre', async () => {
    expect(await basculerPartage(inactif, 'directrice', instantane, null)).toEqual({ message: MESSAGE_NATIF_SEULEMENT });
    expect(instantane).not.toHaveBeenCalled();
    expect(await journalOrdonne()).toEqual([]);
  });

  test('démarrage : instantané envoyé, lien de l’invitation courante refait sur l’adresse du serveur, journal ; arrêt', async () => {
    const appels: [string, Record<string, unknown>][] = [];
    hote[NOM_FONCTION_HOTE] = async (commande: string, args: Record<string, unknown>) => {
      appels.push([commande, args]);
      return commande === 'demarrer_serveur_wifi' ? JSON.stringify({ ...actif, url_base: 'http://10.0.0.5:47820/', sessions: [], revision: 2 }) : null;
    };
    const inv = creerInvitation('c1', 'awa.k', 'Awa', '', 'kaloma://localhost', Date.now(), '123456');
    const r = await basculerPartage(inactif, 'directrice', instantane, inv);
    expect(appels).toEqual([['demarrer_serveur_wifi', { port: 47820, snapshotJson: '{"instantane":1}' }]]);
    expect(r.message).toBe(
      "Partage Wi-Fi local actif sur http://10.0.0.5:47820/. Vos collaborateurs peuvent scanner le QR Code ou ouvrir le lien d'invitation.",
    );
    expect(r.etat?.actif).toBe(true);
    expect(r.invitationCourante).toEqual({ ...inv, lien_local: 'http://10.0.0.5:47820/rejoindre-equipe?invite=123456' });
    const arret = await basculerPartage(r.etat!, 'directrice', instantane, null);
    expect(arret).toEqual({ etat: inactif, message: 'Partage Wi-Fi local arrêté. Aucun appareil secondaire ne peut plus se connecter.' });
    expect((await journalOrdonne()).map((e) => [e.utilisateur, e.action, e.cible, e.details])).toEqual([
      ['directrice', 'DEMARRAGE_WIFI_LOCAL', 'http://10.0.0.5:47820/', 'actif'],
      ['directrice', 'ARRET_WIFI_LOCAL', 'serveur_lan', 'arrete'],
    ]);
  });

  test.each([
    ['démarrage', inactif],
    ['arrêt', actif],
  ])('échec de l’hôte au %s : texte d’erreur, état laissé tel quel, pas de journal', async (_nom, etat) => {
    hote[NOM_FONCTION_HOTE] = async () => {
      throw new Error('Port 47820 indisponible : Address already in use');
    };
    expect(await basculerPartage(etat, 'd', instantane, null)).toEqual({
      message: 'Impossible de basculer le serveur Wi-Fi local : Port 47820 indisponible : Address already in use',
    });
    expect(await journalOrdonne()).toEqual([]);
  });

  test('révoquer un appareil : jeton envoyé, journal avec 10 caractères du jeton ; refus de l’hôte silencieux', async () => {
    const session = { token: 'abcdefghijklmnop', identifiant: 'awa.k', nom_complet: 'Awa', role: 'operateur', device_label: 'Tablette', derniere_activite_ms: 0 };
    const recus: unknown[] = [];
    hote[NOM_FONCTION_HOTE] = async (_c: string, args: unknown) => void recus.push(args);
    expect(await revoquerAppareil(session, 'directrice')).toBe('Appareil « awa.k (Tablette) » déconnecté et révoqué immédiatement.');
    expect(recus).toEqual([{ token: 'abcdefghijklmnop' }]);
    expect((await journalOrdonne()).map((e) => [e.action, e.cible, e.details])).toEqual([['REVOCATION_APPAREIL_WIFI', 'awa.k (Tablette)', 'abcdefghij']]);
    hote[NOM_FONCTION_HOTE] = async () => {
      throw new Error('non');
    };
    expect(await revoquerAppareil(session, 'directrice')).toBeNull();
  });

  test('démarrage avec des données illisibles pour le serveur : l’alerte de l’hôte est dite', async () => {
    hote[NOM_FONCTION_HOTE] = async () => JSON.stringify({ ...actif, alerte: 'Fichier d’état du partage illisible.' });
    const r = await basculerPartage(inactif, 'directrice', instantane, null);
    expect(r.message).toMatch(/^Partage Wi-Fi local actif sur .* Attention : Fichier d’état du partage illisible\.$/);
    expect(r.etat?.alerte).toBe('Fichier d’état du partage illisible.');
  });

  test('déconnecter tous les appareils : une commande, nombre dit et journalisé ; refus de l’hôte dit avec quoi faire', async () => {
    const appels: string[] = [];
    hote[NOM_FONCTION_HOTE] = async (commande: string) => {
      appels.push(commande);
      return JSON.stringify({ ok: true, revoquees: 3 });
    };
    expect(await deconnecterTousAppareils('directrice')).toEqual({
      ok: true,
      message: '3 appareil(s) déconnecté(s). Chaque collaborateur devra se reconnecter avec son identifiant et son PIN.',
    });
    expect(appels).toEqual(['revoquer_toutes_sessions_wifi']);
    expect((await journalOrdonne()).map((e) => [e.action, e.details])).toEqual([['REVOCATION_TOUS_APPAREILS_WIFI', '3']]);
    hote[NOM_FONCTION_HOTE] = async () => {
      throw new Error('disque plein');
    };
    expect(await deconnecterTousAppareils('directrice')).toEqual({
      ok: false,
      message: 'Impossible de déconnecter les appareils : disque plein Réessayez ou arrêtez le partage Wi-Fi.',
    });
  });
});

describe('essais refusés', () => {
  test('le propriétaire lève l’attente d’un compte : commande à l’hôte, état relu ; un échec est dit en français', async () => {
    const appels: [string, Record<string, unknown>][] = [];
    hote[NOM_FONCTION_HOTE] = async (commande: string, args: Record<string, unknown>) => {
      appels.push([commande, args]);
      return JSON.stringify({ ...actif, sessions: [], revision: 3, essais_refuses: [] });
    };
    const r = await leverEssaisRefuses('awa.k');
    expect(appels).toEqual([['lever_blocage_wifi', { identifiant: 'awa.k' }]]);
    expect(r.etat?.essais_refuses).toEqual([]);
    expect(r.message).toBe('Attente levée : awa.k peut de nouveau se connecter depuis ses appareils.');

    hote[NOM_FONCTION_HOTE] = async () => {
      throw new Error('Argument manquant : identifiant');
    };
    expect(await leverEssaisRefuses('awa.k')).toEqual({ message: "Impossible de lever l'attente de awa.k : Argument manquant : identifiant" });
  });
});
