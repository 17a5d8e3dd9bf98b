import { dirname, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { tmpdir } from 'node:os';
import { defineConfig } from 'vite';

const ici = dirname(fileURLToPath(import.meta.url));

// Page de banc d'essai de la sauvegarde chiffrée, construite hors de dist/ : jamais livrée.
export default defineConfig({
  root: ici,
  base: './',
  logLevel: 'warn',
  build: {
    outDir: resolve(tmpdir(), 'kaloma-banc-sauvegarde'),
    emptyOutDir: true,
    sourcemap: false,
    chunkSizeWarningLimit: 2000,
  },
});
