import { afterEach, expect, test } from 'vitest';
import { enregistrerFichier, lienWhatsApp, MESSAGE_WHATSAPP, nomDossierApp, ouvrirWhatsApp } from './operations';
import { ETAT_SERVEUR_INACTIF, lireEtatServeurLan } from './serveurLan';
import { NOM_FONCTION_HOTE, typeHote } from './detection';

const global = globalThis as unknown as Record<string, unknown>;
afterEach(() => {
  delete global[NOM_FONCTION_HOTE];
});

test('nom du dossier d’application : sans accents ni signes, « KALOMA » à défaut', () => {
  expect(nomDossierApp('KALOMA PTME')).toBe('KALOMA PTME');
  expect(nomDossierApp('  Santé/Mère:Enfant_01 - é ')).toBe('SanteMereEnfant_01 - e');
  expect(nomDossierApp('***')).toBe('KALOMA');
});

test('lien WhatsApp : chiffres du numéro seulement, sinon aucun destinataire (WhatsApp demande à qui envoyer) ; texte encodé', () => {
  expect(lienWhatsApp('Bonjour & à bientôt', '+242 06 123 45 67')).toBe('https://wa.me/242061234567?text=Bonjour%20%26%20%C3%A0%20bient%C3%B4t');
  for (const numero of [undefined, '', 'aucun', '  +  ']) {
    expect(lienWhatsApp('x', numero)).toBe('https://wa.me/?text=x');
  }
});

test('partage sans destinataire : l’hôte reçoit un lien sans numéro', async () => {
  const appels: unknown[] = [];
  global[NOM_FONCTION_HOTE] = async (commande: string, args: Record<string, unknown>) => {
    appels.push([commande, args]);
    return null;
  };
  expect(await ouvrirWhatsApp('Fiche confidentielle')).toEqual({ ok: true, message: MESSAGE_WHATSAPP });
  expect(appels).toEqual([['ouvrir_url_externe', { url: 'https://wa.me/?text=Fiche%20confidentielle' }]]);
});

test('hôte de bureau : détection à chaque appel, arguments nommés, échec rapporté sans exception', async () => {
  expect(typeHote()).toBe('navigateur');
  expect(await lireEtatServeurLan()).toEqual(ETAT_SERVEUR_INACTIF);
  const appels: unknown[] = [];
  global[NOM_FONCTION_HOTE] = async (commande: string, args: Record<string, unknown>) => {
    appels.push([commande, args]);
    if (commande === 'etat_serveur_wifi') return '{"actif":true,"ip":"192.168.1.20","port":47821,"url_base":"http://192.168.1.20:47821","sessions":[],"revision":3}';
    throw new Error('Disque plein');
  };
  expect(typeHote()).toBe('bureau');
  expect((await lireEtatServeurLan()).url_base).toBe('http://192.168.1.20:47821');
  expect(await enregistrerFichier('a.pdf', 'application/pdf', 'QQ==', true)).toEqual({ ok: false, message: "Échec d'enregistrement Windows : Disque plein" });
  expect(appels[1]).toEqual(['enregistrer_fichier_local', { dossierApp: 'KALOMA PTME', nomFichier: 'a.pdf', contenuBase64: 'QQ==', ouvrirApres: true }]);
});
