import { spawn, type ChildProcessWithoutNullStreams } from 'node:child_process';
import { mkdtemp, rm } from 'node:fs/promises';
import { existsSync } from 'node:fs';
import { createInterface } from 'node:readline';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { createServer } from 'node:net';

// Le vrai hôte, sans fenêtre : une ligne JSON par commande sur l'entrée, une ligne JSON par réponse en sortie.

export const BINAIRE_HOTE = process.env.KALOMA_BINAIRE ?? resolve(__dirname, '../../../build/kaloma-ptme');

export interface ReponseConsole {
  ok: boolean;
  resultat?: unknown;
  erreur?: string;
}

export class HoteSansFenetre {
  private attentes: ((ligne: string) => void)[] = [];
  private constructor(
    private readonly processus: ChildProcessWithoutNullStreams,
    readonly dossier: string,
  ) {
    createInterface({ input: processus.stdout }).on('line', (ligne) => this.attentes.shift()?.(ligne));
  }

  /** Données locales dans un dossier neuf : le fichier d'état n'est jamais celui de l'utilisateur. */
  static async lancer(): Promise<HoteSansFenetre> {
    if (!existsSync(BINAIRE_HOTE)) throw new Error(`Hôte absent : ${BINAIRE_HOTE} (lancer ./scripts/construire.sh)`);
    const dossier = await mkdtemp(join(tmpdir(), 'kaloma-hote-'));
    const processus = spawn(BINAIRE_HOTE, ['--headless'], {
      env: { ...process.env, LOCALAPPDATA: dossier, HOME: dossier, TMPDIR: dossier },
      stdio: ['pipe', 'pipe', 'pipe'],
    });
    processus.stderr.resume();
    return new HoteSansFenetre(processus, dossier);
  }

  commande(commande: string, arguments_: Record<string, unknown> = {}): Promise<ReponseConsole> {
    return new Promise((ok, echec) => {
      const minuterie = setTimeout(() => echec(new Error(`console muette après ${commande}`)), 30_000);
      this.attentes.push((ligne) => {
        clearTimeout(minuterie);
        ok(JSON.parse(ligne) as ReponseConsole);
      });
      this.processus.stdin.write(`${JSON.stringify({ commande, arguments: arguments_ })}\n`);
    });
  }

  /** Résultat d'une commande qui doit réussir, texte JSON relu. */
  async resultat<T = Record<string, unknown>>(commande: string, arguments_: Record<string, unknown> = {}): Promise<T> {
    const r = await this.commande(commande, arguments_);
    if (!r.ok) throw new Error(`${commande} : ${r.erreur}`);
    return (typeof r.resultat === 'string' ? JSON.parse(r.resultat) : r.resultat) as T;
  }

  async terminer(): Promise<void> {
    const fin = new Promise<void>((ok) => {
      if (this.processus.exitCode !== null) ok();
      else this.processus.once('exit', () => ok());
    });
    this.processus.stdin.end();
    const garde = setTimeout(() => this.processus.kill('SIGKILL'), 10_000);
    await fin;
    clearTimeout(garde);
    await rm(this.dossier, { recursive: true, force: true });
  }
}

/** Un port TCP libre sur la boucle locale (le serveur peut en prendre un voisin s'il est pris entre-temps). */
export function portLibre(): Promise<number> {
  return new Promise((ok, echec) => {
    const s = createServer();
    s.once('error', echec);
    s.listen(0, '127.0.0.1', () => {
      const port = (s.address() as { port: number }).port;
      s.close(() => ok(port));
    });
  });
}
