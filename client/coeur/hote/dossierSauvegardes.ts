// Dossier des sauvegardes automatiques : commandes de l'hôte de bureau. Sans hôte, rien n'est possible ici
// (un simple navigateur n'écrit pas dans un dossier choisi) et chaque opération le dit en français.
import { fonctionHote, texteErreur } from './detection';
import { nomDossierApp } from './operations';

export type Reponse<T> = { ok: true; valeur: T } | { ok: false; message: string };

export const MESSAGE_SANS_HOTE = "Sauvegarde automatique disponible seulement dans l'application de bureau.";

async function appeler(commande: string, arguments_: Record<string, unknown>): Promise<Reponse<unknown>> {
  const invoquer = fonctionHote();
  if (!invoquer) return { ok: false, message: MESSAGE_SANS_HOTE };
  try {
    return { ok: true, valeur: await invoquer(commande, arguments_) };
  } catch (e) {
    return { ok: false, message: texteErreur(e) };
  }
}

async function texte(commande: string, arguments_: Record<string, unknown>): Promise<Reponse<string>> {
  const r = await appeler(commande, arguments_);
  return r.ok ? { ok: true, valeur: String(r.valeur) } : r;
}

/** Les opérations de fichiers des sauvegardes automatiques ; remplaçables dans les tests. */
export interface DossierSauvegardes {
  dossierParDefaut(): Promise<Reponse<string>>;
  verifier(dossier: string): Promise<Reponse<string>>;
  ecrire(dossier: string, nomFichier: string, contenuBase64: string): Promise<Reponse<string>>;
  lire(dossier: string, nomFichier: string): Promise<Reponse<string>>;
  lister(dossier: string): Promise<Reponse<string[]>>;
  supprimer(dossier: string, nomFichier: string): Promise<Reponse<null>>;
}

export const dossierSauvegardesHote: DossierSauvegardes = {
  dossierParDefaut: () => texte('dossier_sauvegardes_defaut', { dossierApp: nomDossierApp() }),
  verifier: (dossier) => texte('verifier_dossier_sauvegardes', { dossier }),
  ecrire: (dossier, nomFichier, contenuBase64) => texte('ecrire_sauvegarde_auto', { dossier, nomFichier, contenuBase64 }),
  lire: (dossier, nomFichier) => texte('lire_sauvegarde_auto', { dossier, nomFichier }),
  async lister(dossier) {
    const r = await texte('lister_sauvegardes_auto', { dossier });
    if (!r.ok) return r;
    try {
      const noms: unknown = JSON.parse(r.valeur);
      if (Array.isArray(noms) && noms.every((n) => typeof n === 'string')) return { ok: true, valeur: noms };
    } catch {
      // réponse illisible : signalée ci-dessous
    }
    return { ok: false, message: 'Liste des sauvegardes illisible.' };
  },
  async supprimer(dossier, nomFichier) {
    const r = await appeler('supprimer_sauvegarde_auto', { dossier, nomFichier });
    return r.ok ? { ok: true, valeur: null } : r;
  },
};
