// Textes et lignes du dialogue de conflit, calculés sans React.
import { moduleParTable } from '../../coeur/catalogue';
import type { ConflitEnAttente } from '../../coeur/socle/conflits';

/** Champs techniques que la comparaison ne montre pas. */
const CACHES = new Set(['id', 'op_uuid', 'cree_le', 'modifie_le', 'version_enregistrement', 'est_exemple', 'est_formation']);

export interface LigneConflit {
  cle: string;
  libelle: string;
  local: string;
  distant: string;
  differe: boolean;
}

export function titreConflits(nombre: number): string {
  return `Conflit de synchronisation (${nombre} restant${nombre > 1 ? 's' : ''})`;
}

export function badgeSource(conflit: Pick<ConflitEnAttente, 'source'>): string {
  return conflit.source === 'wifi' ? 'Conflit Wi-Fi (HTTP 409)' : 'Conflit paquet local (.json)';
}

export function ligneModule(conflit: Pick<ConflitEnAttente, 'table' | 'id'>): string {
  const nom = moduleParTable(conflit.table)?.nom ?? conflit.table;
  return `Module : ${nom} · Fiche ${String(conflit.id).slice(0, 12)}`;
}

/** Version affichée : 1 quand elle manque. */
export function versionAffichee(fiche: Readonly<Record<string, unknown>>): number {
  const v = fiche.version_enregistrement;
  return v === undefined || v === null || v === '' ? 1 : Number(v) || 1;
}

export function texteValeur(valeur: unknown): string {
  if (valeur === undefined || valeur === null) return '—';
  if (typeof valeur === 'object') return JSON.stringify(valeur);
  return String(valeur);
}

/** Les membres de la fiche locale dans leur ordre, puis les autres membres de la distante, sans les champs techniques. */
export function lignesConflit(conflit: ConflitEnAttente): LigneConflit[] {
  const champs = moduleParTable(conflit.table)?.champs ?? [];
  const libelles = new Map(champs.map((c) => [c.cle, c.libelle]));
  const local = conflit.local ?? {};
  const distant = conflit.distant ?? {};
  const cles = [...new Set([...Object.keys(local), ...Object.keys(distant)])].filter((c) => !CACHES.has(c));
  return cles.map((cle) => {
    const a = texteValeur(local[cle]);
    const b = texteValeur(distant[cle]);
    return { cle, libelle: libelles.get(cle) ?? cle, local: a, distant: b, differe: a !== b };
  });
}
