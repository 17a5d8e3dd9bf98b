// Pare-feu du poste pour le partage Wi-Fi (Windows) : état lu par l'hôte de bureau, autorisation élevée.
import { fonctionHote, texteErreur } from './detection';

export interface EtatPareFeu {
  /** `inconnu` : Windows n'a pas pu le dire (ancien système, stratégie, émulation). */
  autorise: boolean | 'inconnu';
  profil: 'prive' | 'public' | 'domaine' | 'inconnu';
  regle_bloquante: boolean;
}

const PROFILS = ['prive', 'public', 'domaine', 'inconnu'] as const;

/** `null` : sans objet (hors Windows, sans hôte de bureau, réponse illisible). */
export function normaliserEtatPareFeu(brut: unknown): EtatPareFeu | null {
  let o: unknown = brut;
  if (typeof o === 'string') {
    try {
      o = JSON.parse(o);
    } catch {
      return null;
    }
  }
  if (o === null || typeof o !== 'object') return null;
  const r = o as Record<string, unknown>;
  if (r.autorise !== true && r.autorise !== false && r.autorise !== 'inconnu') return null;
  const profil = PROFILS.find((p) => p === r.profil) ?? 'inconnu';
  return { autorise: r.autorise, profil, regle_bloquante: r.regle_bloquante === true };
}

export async function lireEtatPareFeu(port: number): Promise<EtatPareFeu | null> {
  const invoquer = fonctionHote();
  if (!invoquer) return null;
  try {
    return normaliserEtatPareFeu(await invoquer('etat_pare_feu', { port }));
  } catch {
    return null;
  }
}

/** Lance l'autorisation (Windows demande l'accord d'un administrateur) ; rend l'état relu ou un message. */
export async function autoriserPareFeu(port: number, reseauxPublics: boolean): Promise<{ ok: true; etat: EtatPareFeu | null } | { ok: false; message: string }> {
  const invoquer = fonctionHote();
  if (!invoquer) return { ok: false, message: "Le pare-feu ne se règle que dans l'application de bureau." };
  try {
    return { ok: true, etat: normaliserEtatPareFeu(await invoquer('autoriser_pare_feu', { port, reseaux_publics: reseauxPublics })) };
  } catch (e) {
    return { ok: false, message: texteErreur(e) };
  }
}
