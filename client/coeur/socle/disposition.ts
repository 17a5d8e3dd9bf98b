// Classement de la mise en page : profil téléphone, clavier virtuel, ajustement du titre d'en-tête.

export interface Fenetre {
  largeur?: number;
  hauteur?: number;
  pointeurGrossier: boolean;
}

/** Téléphone : largeur ≤ 639, ou pointeur grossier avec hauteur ≤ 500 et largeur ≤ 920. Tailles manquantes : 1024 × 800. */
export function estProfilTelephone({ largeur = 1024, hauteur = 800, pointeurGrossier }: Fenetre): boolean {
  return largeur <= 639 || (pointeurGrossier && hauteur <= 500 && largeur <= 920);
}

export function fenetreCourante(): Fenetre {
  if (typeof window === 'undefined') return { pointeurGrossier: false };
  return {
    largeur: window.innerWidth || undefined,
    hauteur: window.innerHeight || undefined,
    pointeurGrossier: typeof window.matchMedia === 'function' && window.matchMedia('(pointer: coarse)').matches,
  };
}

export function profilTelephoneCourant(): boolean {
  return estProfilTelephone(fenetreCourante());
}

export interface EtatClavier {
  largeurFenetre: number;
  hauteurFenetre: number;
  hauteurVisuelle?: number;
  /** Élément ayant le focus : nom de balise et type d'un `input`. */
  focus?: { balise: string; type?: string };
}

const TYPES_SANS_CLAVIER = new Set(['checkbox', 'radio', 'range', 'file', 'button', 'submit', 'reset', 'color', 'image']);

/** Clavier virtuel ouvert (téléphones seulement, largeur < 640). */
export function clavierOuvert({ largeurFenetre, hauteurFenetre, hauteurVisuelle, focus }: EtatClavier): boolean {
  if (largeurFenetre >= 640) return false;
  if (hauteurVisuelle !== undefined && hauteurVisuelle < 0.78 * hauteurFenetre) return true;
  if (!focus) return false;
  const balise = focus.balise.toLowerCase();
  if (balise === 'textarea' || balise === 'select') return true;
  return balise === 'input' && !TYPES_SANS_CLAVIER.has((focus.type ?? 'text').toLowerCase());
}

export interface StyleTitre {
  taillePx: number;
  espacementEm: number;
}

export const STYLE_TITRE_INITIAL: StyleTitre = { taillePx: 16.5, espacementEm: 0 };

/** Étape suivante de l'ajustement du titre, ou `null` quand on ne peut plus réduire. */
export function etapeTitre({ taillePx, espacementEm }: StyleTitre): StyleTitre | null {
  const arrondi = (v: number) => Math.round(v * 1000) / 1000;
  if (taillePx > 11.2 && espacementEm === 0) return { taillePx: arrondi(Math.max(11.2, taillePx - 0.4)), espacementEm };
  if (espacementEm > -0.04) return { taillePx, espacementEm: arrondi(Math.max(-0.04, espacementEm - 0.005)) };
  if (taillePx > 10) return { taillePx: arrondi(Math.max(10, taillePx - 0.3)), espacementEm };
  return null;
}

/** Ajuste un titre qui déborde de sa boîte (au plus 60 étapes). */
export function ajusterTitre(element: HTMLElement): void {
  let style: StyleTitre | null = STYLE_TITRE_INITIAL;
  const appliquer = (s: StyleTitre) => {
    element.style.fontSize = `${s.taillePx}px`;
    element.style.letterSpacing = s.espacementEm === 0 ? 'normal' : `${s.espacementEm}em`;
  };
  appliquer(style);
  if (element.clientWidth < 40) return;
  for (let i = 0; i < 60 && element.scrollWidth > element.clientWidth; i++) {
    style = etapeTitre(style);
    if (!style) return;
    appliquer(style);
  }
}

export function retirerAjustementTitre(element: HTMLElement): void {
  element.style.fontSize = '';
  element.style.letterSpacing = '';
}
