// Stockage persistant du navigateur : la base ne doit pas être effacée quand le disque se remplit.
export type EtatPersistance = 'accorde' | 'refuse' | 'indisponible';

export interface EtatStockage {
  persistance: EtatPersistance;
  /** Octets utilisés et quota, quand le navigateur les donne. */
  utilise?: number;
  quota?: number;
}

function gestionnaire(): StorageManager | null {
  return typeof navigator !== 'undefined' && navigator.storage && typeof navigator.storage.persist === 'function' ? navigator.storage : null;
}

/** Demande la persistance si elle n'est pas déjà acquise ; rend la réponse, sans jamais lever. */
export async function demanderStockagePersistant(): Promise<EtatPersistance> {
  const s = gestionnaire();
  if (!s) return 'indisponible';
  try {
    if (await s.persisted()) return 'accorde';
    return (await s.persist()) ? 'accorde' : 'refuse';
  } catch {
    return 'indisponible';
  }
}

export async function lireEtatStockage(): Promise<EtatStockage> {
  const s = gestionnaire();
  if (!s) return { persistance: 'indisponible' };
  try {
    const persistance: EtatPersistance = (await s.persisted()) ? 'accorde' : 'refuse';
    const estimation = typeof s.estimate === 'function' ? await s.estimate() : {};
    return {
      persistance,
      ...(estimation.usage !== undefined ? { utilise: estimation.usage } : {}),
      ...(estimation.quota !== undefined ? { quota: estimation.quota } : {}),
    };
  } catch {
    return { persistance: 'indisponible' };
  }
}

const TEXTES_PERSISTANCE: Readonly<Record<EtatPersistance, string>> = {
  accorde: 'Stockage persistant : accordé (le navigateur ne videra pas la base).',
  refuse: 'Stockage persistant : refusé par le navigateur (la base peut être vidée si le disque se remplit).',
  indisponible: 'Stockage persistant : indisponible sur ce navigateur.',
};

function mo(octets: number): string {
  return `${(octets / (1024 * 1024)).toLocaleString('fr-FR', { maximumFractionDigits: 1 })} Mo`;
}

export function textesStockage(e: EtatStockage): string[] {
  const lignes = [TEXTES_PERSISTANCE[e.persistance]];
  if (e.utilise !== undefined) lignes.push(`Espace utilisé : ${mo(e.utilise)}${e.quota !== undefined ? ` sur ${mo(e.quota)} disponibles` : ''}.`);
  return lignes;
}
