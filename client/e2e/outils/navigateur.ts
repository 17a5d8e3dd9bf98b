import { createServer, type Server } from 'node:http';
import { readFile, mkdtemp, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join, extname, normalize, resolve } from 'node:path';
import type { AddressInfo } from 'node:net';
import { chromium, type Browser, type BrowserContext, type Page } from 'playwright-core';

// Outils partagés des tests de bout en bout : la page construite (dist/) servie sur la boucle locale,
// ouverte dans le vrai Chromium de Debian avec un profil neuf et persistant (IndexedDB réelle).

export const CHEMIN_CHROMIUM = process.env.KALOMA_CHROMIUM ?? '/usr/lib/chromium/chromium';
const DOSSIER_DIST = resolve(__dirname, '../../dist');

const TYPES: Record<string, string> = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.svg': 'image/svg+xml',
  '.png': 'image/png',
  '.ico': 'image/x-icon',
  '.json': 'application/json',
  '.ttf': 'font/ttf',
};

export const ARGUMENTS_CHROMIUM = [
  '--no-sandbox',
  '--disable-gpu',
  '--disable-quic',
  '--no-first-run',
  '--disable-background-networking',
  '--disable-component-update',
  '--disable-sync',
  '--disable-dev-shm-usage',
];

export interface ServeurStatique {
  url: string;
  fermer(): Promise<void>;
}

/** Sert dist/ comme le ferait l'hôte : chemin inconnu → index.html. */
export async function servirDist(dossier = DOSSIER_DIST): Promise<ServeurStatique> {
  const serveur: Server = createServer(async (req, res) => {
    try {
      const chemin = decodeURIComponent(new URL(req.url ?? '/', 'http://x').pathname);
      let fichier = normalize(join(dossier, chemin));
      if (!fichier.startsWith(dossier) || chemin.endsWith('/')) fichier = join(dossier, 'index.html');
      let contenu: Buffer;
      try {
        contenu = await readFile(fichier);
      } catch {
        fichier = join(dossier, 'index.html');
        contenu = await readFile(fichier);
      }
      res.writeHead(200, { 'Content-Type': TYPES[extname(fichier)] ?? 'application/octet-stream', 'Cache-Control': 'no-store' });
      res.end(contenu);
    } catch (e) {
      res.writeHead(500);
      res.end(String(e));
    }
  });
  await new Promise<void>((ok) => serveur.listen(0, '127.0.0.1', ok));
  const { port } = serveur.address() as AddressInfo;
  return {
    url: `http://127.0.0.1:${port}/`,
    fermer: () => new Promise<void>((ok) => serveur.close(() => ok())),
  };
}

export interface Session {
  contexte: BrowserContext;
  page: Page;
  fermer(): Promise<void>;
}

/** Profil persistant neuf : l'IndexedDB est écrite sur disque comme chez l'utilisateur. */
export async function ouvrirNavigateur(
  options: { largeur?: number; hauteur?: number; tactile?: boolean; agent?: string; argumentsEnPlus?: readonly string[] } = {},
): Promise<Session> {
  const dossierProfil = await mkdtemp(join(tmpdir(), 'kaloma-e2e-'));
  const contexte = await chromium.launchPersistentContext(dossierProfil, {
    executablePath: CHEMIN_CHROMIUM,
    headless: true,
    args: [...ARGUMENTS_CHROMIUM, ...(options.argumentsEnPlus ?? [])],
    viewport: { width: options.largeur ?? 1440, height: options.hauteur ?? 900 },
    hasTouch: options.tactile ?? false,
    ...(options.agent ? { userAgent: options.agent } : {}),
    locale: 'fr-FR',
    acceptDownloads: true,
  });
  const page = contexte.pages()[0] ?? (await contexte.newPage());
  return {
    contexte,
    page,
    fermer: async () => {
      await contexte.close();
      await rm(dossierProfil, { recursive: true, force: true });
    },
  };
}

/** Navigateur éphémère (mémoire) pour les tests qui n'ont pas besoin de persistance. */
export async function lancerChromium(): Promise<Browser> {
  return chromium.launch({ executablePath: CHEMIN_CHROMIUM, headless: true, args: ARGUMENTS_CHROMIUM });
}
