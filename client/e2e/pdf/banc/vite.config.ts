import { resolve } from 'node:path';
import { defineConfig } from 'vite';
import react from '@vitejs/plugin-react';

// Page d'essai des documents, construite à part : jamais dans client/dist.
export default defineConfig({
  root: import.meta.dirname,
  base: './',
  plugins: [react()],
  publicDir: resolve(import.meta.dirname, '../../../public'),
  build: { outDir: resolve(import.meta.dirname, 'dist'), emptyOutDir: true, cssCodeSplit: false, sourcemap: false, reportCompressedSize: false },
  logLevel: 'warn',
});
