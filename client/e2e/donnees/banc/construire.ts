import { mkdtemp } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { build } from 'vite';

/** Construit la page de banc d'essai dans un dossier temporaire et rend ce dossier. */
export async function construireBanc(): Promise<string> {
  const sortie = await mkdtemp(join(tmpdir(), 'kaloma-banc-'));
  await build({ configFile: resolve(__dirname, 'vite.config.ts'), build: { outDir: sortie, emptyOutDir: true } });
  return sortie;
}
