import { spawn, type ChildProcessWithoutNullStreams } from 'node:child_process';
import { existsSync } from 'node:fs';
import { mkdtemp, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { createInterface } from 'node:readline';
import type { Page } from 'playwright-core';

// Le vrai hôte en console sans fenêtre (une ligne JSON par commande), branché sur la page comme le pont de la fenêtre.

export const BINAIRE_HOTE = process.env.KALOMA_BINAIRE ?? resolve(__dirname, '../../../build/kaloma-ptme');

export interface ConsoleHote {
  appeler(commande: string, args: Record<string, unknown>): Promise<unknown>;
  /** Place la fonction d'appel de l'hôte dans la page (avant son chargement). */
  brancher(page: Page): Promise<void>;
  fermer(): Promise<void>;
}

export async function lancerConsoleHote(): Promise<ConsoleHote> {
  if (!existsSync(BINAIRE_HOTE)) throw new Error(`Hôte absent : ${BINAIRE_HOTE} (./scripts/construire.sh)`);
  const dossier = await mkdtemp(join(tmpdir(), 'kaloma-hote-'));
  const env = { ...process.env, HOME: dossier, LOCALAPPDATA: join(dossier, 'local'), USERPROFILE: dossier, TMPDIR: dossier };
  const processus: ChildProcessWithoutNullStreams = spawn(BINAIRE_HOTE, ['--headless'], { env, stdio: 'pipe' });
  const attentes: ((ligne: string) => void)[] = [];
  createInterface({ input: processus.stdout }).on('line', (ligne) => attentes.shift()?.(ligne));
  // Une commande à la fois : la console répond dans l'ordre.
  let file = Promise.resolve();
  const appeler = (commande: string, args: Record<string, unknown>) => {
    const tour = file.then(
      () =>
        new Promise<unknown>((ok, ko) => {
          attentes.push((ligne) => {
            const r = JSON.parse(ligne) as { ok: boolean; resultat?: unknown; erreur?: string };
            if (r.ok) ok(r.resultat);
            else ko(new Error(r.erreur));
          });
          processus.stdin.write(`${JSON.stringify({ commande, arguments: args })}\n`);
        }),
    );
    file = tour.then(
      () => undefined,
      () => undefined,
    );
    return tour;
  };
  return {
    appeler,
    brancher: async (page) => {
      await page.exposeFunction('__KALOMA_INVOKE__', (commande: string, args: Record<string, unknown>) => appeler(commande, args ?? {}));
    },
    fermer: async () => {
      processus.stdin.end();
      await new Promise((ok) => (processus.exitCode !== null ? ok(null) : processus.once('exit', ok)));
      await rm(dossier, { recursive: true, force: true });
    },
  };
}
