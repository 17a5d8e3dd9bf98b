// Captures d'écran de contrôle (mise en route, verrouillage, accueil) aux trois gabarits, thèmes clair et sombre.
// Usage : cd client && npm run build && npx vitest run --config vitest.e2e.config.ts e2e/shell/captures  (KALOMA_CAPTURES=dossier)
export const GABARITS = [
  { nom: 'telephone', largeur: 390, hauteur: 844, tactile: true },
  { nom: 'tablette', largeur: 800, hauteur: 1000, tactile: true },
  { nom: 'bureau', largeur: 1440, hauteur: 900, tactile: false },
] as const;
