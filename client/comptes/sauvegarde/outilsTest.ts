// Outils des tests : mise en œuvre indépendante du format de sauvegarde (Node `crypto`, sans WebCrypto),
// pour vérifier l'interopérabilité dans les deux sens.
import { createCipheriv, createDecipheriv, pbkdf2Sync, randomBytes } from 'node:crypto';
import { gunzipSync, gzipSync } from 'node:zlib';

export function dechiffrerAvecNode(texteFichier: string, phrase: string): string {
  const e = JSON.parse(texteFichier) as { iterations?: number; sel: number[]; iv: number[]; donnees: number[] };
  const cle = pbkdf2Sync(Buffer.from(phrase, 'utf8'), Buffer.from(e.sel), e.iterations || 600_000, 32, 'sha256');
  const donnees = Buffer.from(e.donnees);
  const dechiffreur = createDecipheriv('aes-256-gcm', cle, Buffer.from(e.iv), { authTagLength: 16 });
  dechiffreur.setAuthTag(donnees.subarray(donnees.length - 16));
  return Buffer.concat([dechiffreur.update(donnees.subarray(0, donnees.length - 16)), dechiffreur.final()]).toString('utf8');
}

export interface OptionsFichierNode {
  iterations?: number;
  /** Membre `iterations` absent du fichier (la dérivation utilise alors 600 000). */
  sansIterations?: boolean;
  /** Mise en forme compacte plutôt qu'indentée. */
  compact?: boolean;
  /** Texte clair chiffré tel quel, à la place du contenu sérialisé. */
  texteClair?: string;
}

export function fichierAvecNode(contenu: unknown, phrase: string, o: OptionsFichierNode = {}): string {
  const iterations = o.iterations ?? 600_000;
  const sel = randomBytes(16);
  const iv = randomBytes(12);
  const cle = pbkdf2Sync(Buffer.from(phrase, 'utf8'), sel, o.sansIterations ? 600_000 : iterations, 32, 'sha256');
  const chiffreur = createCipheriv('aes-256-gcm', cle, iv, { authTagLength: 16 });
  const donnees = Buffer.concat([chiffreur.update(o.texteClair ?? JSON.stringify(contenu), 'utf8'), chiffreur.final(), chiffreur.getAuthTag()]);
  const enveloppe = {
    version: 1,
    algorithme: 'AES-256-GCM',
    kdf: 'PBKDF2-SHA-256',
    ...(o.sansIterations ? {} : { iterations }),
    sel: [...sel],
    iv: [...iv],
    donnees: [...donnees],
  };
  return o.compact ? JSON.stringify(enveloppe) : JSON.stringify(enveloppe, null, 2);
}

/** Fichier compact : PBKDF2, AES-256-GCM puis gunzip, avec Node seul (aucun code de l'application). */
export function dechiffrerCompactAvecNode(texteFichier: string, phrase: string): string {
  const e = JSON.parse(texteFichier) as { iterations: number; sel_b64: string; iv_b64: string; donnees_b64: string };
  const cle = pbkdf2Sync(Buffer.from(phrase, 'utf8'), Buffer.from(e.sel_b64, 'base64'), e.iterations, 32, 'sha256');
  const donnees = Buffer.from(e.donnees_b64, 'base64');
  const dechiffreur = createDecipheriv('aes-256-gcm', cle, Buffer.from(e.iv_b64, 'base64'), { authTagLength: 16 });
  dechiffreur.setAuthTag(donnees.subarray(donnees.length - 16));
  return gunzipSync(Buffer.concat([dechiffreur.update(donnees.subarray(0, donnees.length - 16)), dechiffreur.final()])).toString('utf8');
}

export function fichierCompactAvecNode(contenu: unknown, phrase: string, iterations = 1000, membres: Record<string, unknown> = {}): string {
  const sel = randomBytes(16);
  const iv = randomBytes(12);
  const cle = pbkdf2Sync(Buffer.from(phrase, 'utf8'), sel, iterations, 32, 'sha256');
  const chiffreur = createCipheriv('aes-256-gcm', cle, iv, { authTagLength: 16 });
  const clair = gzipSync(Buffer.from(JSON.stringify(contenu), 'utf8'));
  const donnees = Buffer.concat([chiffreur.update(clair), chiffreur.final(), chiffreur.getAuthTag()]);
  return JSON.stringify({
    version: 2,
    algorithme: 'AES-256-GCM',
    kdf: 'PBKDF2-SHA-256',
    iterations,
    compression: 'gzip',
    sel_b64: sel.toString('base64'),
    iv_b64: iv.toString('base64'),
    donnees_b64: donnees.toString('base64'),
    ...membres,
  });
}
