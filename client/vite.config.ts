import { defineConfig } from 'vite';
import react from '@vitejs/plugin-react';

// Chemins relatifs : la même page sert la fenêtre de bureau et le serveur du réseau local.
export default defineConfig({
  base: './',
  plugins: [react()],
  build: {
    // Le moteur le plus ancien pris en charge : Chromium 109, dernier Edge de Windows 7/8.1 et de nombreux postes
    // hors ligne (l'hôte Windows refuse un Edge plus ancien). e2e/cible/moteurMinimum.e2e.ts vérifie le résultat.
    target: ['chrome109', 'edge109'],
    outDir: 'dist',
    emptyOutDir: true,
    assetsDir: 'assets',
    cssCodeSplit: false,
    sourcemap: false,
  },
  test: {
    include: ['app/**/*.test.{ts,tsx}', 'coeur/**/*.test.{ts,tsx}', 'comptes/**/*.test.{ts,tsx}', 'documents/**/*.test.{ts,tsx}'],
    environment: 'node',
    // Vraies dérivations de clés et vrais PDF : une machine chargée peut tripler leur durée.
    testTimeout: 30_000,
  },
});
