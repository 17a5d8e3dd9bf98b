import { dirname, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { tmpdir } from 'node:os';
import { defineConfig } from 'vite';
import react from '@vitejs/plugin-react';

const ici = dirname(fileURLToPath(import.meta.url));

// Page de banc d'essai du stockage et du champ date, construite hors de dist/ : jamais livrée.
export default defineConfig({
  root: ici,
  base: './',
  publicDir: resolve(ici, '../../../public'),
  plugins: [react()],
  logLevel: 'warn',
  build: {
    outDir: resolve(tmpdir(), 'kaloma-banc-donnees'),
    emptyOutDir: true,
    sourcemap: false,
    // Page de test en un seul morceau : la taille n'a pas d'importance ici.
    chunkSizeWarningLimit: 2000,
  },
});
