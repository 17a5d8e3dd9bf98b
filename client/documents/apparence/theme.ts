// Thème clair ou sombre, mémorisé pour l'appareil et pour chaque compte.
import { cleTheme } from '../../coeur/stockage/clesStockage';
import { ecrireStockage, lireStockage } from '../../coeur/socle/stockageWeb';

export type Theme = 'clair' | 'sombre';

export function lireTheme(compteId?: string): Theme {
  if (compteId) {
    const duCompte = lireStockage('local', cleTheme(compteId));
    if (duCompte === 'clair' || duCompte === 'sombre') return duCompte;
  }
  return lireStockage('local', cleTheme()) === 'sombre' ? 'sombre' : 'clair';
}

export function appliquerTheme(theme: Theme, compteId?: string): void {
  document.documentElement.setAttribute('data-theme', theme);
  ecrireStockage('local', cleTheme(), theme);
  if (compteId) ecrireStockage('local', cleTheme(compteId), theme);
}

export function themeInverse(theme: Theme): Theme {
  return theme === 'sombre' ? 'clair' : 'sombre';
}
