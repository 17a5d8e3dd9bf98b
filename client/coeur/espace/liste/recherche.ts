import type { Fiche } from './types';

const ACCENTS = /[\u0300-\u036f]/g;

/** Décomposition Unicode, accents combinants retirés, minuscules, espaces de bord retirés. */
export function normaliserRecherche(texte: string): string {
  return texte.normalize('NFD').replace(ACCENTS, '').toLowerCase().trim();
}

function enTexte(valeur: unknown): string {
  if (valeur === undefined || valeur === null) return '';
  if (typeof valeur === 'object') {
    try {
      return JSON.stringify(valeur);
    } catch {
      return '';
    }
  }
  return String(valeur);
}

/** Toutes les propriétés stockées (techniques comprises), jointes par des espaces puis normalisées. */
export function texteRechercheFiche(fiche: Fiche): string {
  const morceaux: string[] = [];
  for (const cle in fiche) morceaux.push(enTexte(fiche[cle]));
  return normaliserRecherche(morceaux.join(' '));
}

const signatureVersion = (f: Fiche) => `${enTexte(f.op_uuid)}|${enTexte(f.version_enregistrement)}|${enTexte(f.modifie_le)}`;

/**
 * Texte de recherche préparé une fois par version de fiche : une frappe ne refait que des `includes`.
 * Une fiche rechargée sans changement retrouve son texte par son id et sa signature de version.
 */
export class IndexRecherche {
  private parObjet = new WeakMap<Fiche, string>();
  private parId = new Map<string, { signature: string; texte: string }>();

  texte(fiche: Fiche): string {
    const connu = this.parObjet.get(fiche);
    if (connu !== undefined) return connu;
    const id = enTexte(fiche.id);
    const signature = signatureVersion(fiche);
    const entree = this.parId.get(id);
    let texte: string;
    if (entree && entree.signature === signature && id !== '') {
      texte = entree.texte;
    } else {
      texte = texteRechercheFiche(fiche);
      if (id !== '') this.parId.set(id, { signature, texte });
    }
    this.parObjet.set(fiche, texte);
    return texte;
  }

  /** Oublie les fiches qui ne sont plus chargées (suppressions). */
  garderSeulement(fiches: readonly Fiche[]): void {
    if (this.parId.size <= fiches.length) return;
    const ids = new Set(fiches.map((f) => enTexte(f.id)));
    for (const id of this.parId.keys()) if (!ids.has(id)) this.parId.delete(id);
  }
}
