// Sauvegarde automatique : fichier compact chiffré avec une clé dérivée une fois de la phrase secrète.
// La phrase n'est jamais gardée : seule la clé AES, non extractible, est rangée dans la base avec le sel et
// le nombre d'itérations qui l'ont produite ; chaque fichier les porte et se déchiffre donc avec la phrase seule.
import { db } from '../../coeur/stockage/base';
import { PARAMETRE_SAUVEGARDE_AUTO } from '../../coeur/stockage/clesStockage';
import { dossierSauvegardesHote, type DossierSauvegardes } from '../../coeur/hote/dossierSauvegardes';
import type { Structure } from '../../coeur/structure';
import { deriverCle, longueurPhrase, nouveauSel } from './chiffrement';
import { ITERATIONS_PAR_DEFAUT } from './enveloppe';
import { depuisBase64, versBase64 } from './compact';
import { donneesModifieesDepuis, lireEtatSauvegardes, noterEchecSauvegardeAuto, noterSauvegarde } from './etat';
import { nomSauvegardeAuto, sauvegardesASupprimer } from './rotation';
import { construireContenu, produireFichierCompact, relireFichierCompact } from './sauvegarde';

export const LONGUEUR_MIN_PHRASE_AUTO = 8;
export const MESSAGE_PHRASE_AUTO_COURTE = 'La phrase secrète doit contenir au moins 8 caractères.';
export const MESSAGE_PHRASES_DIFFERENTES = 'Les deux phrases secrètes ne sont pas identiques.';
export const PREFIXE_ECHEC_AUTO = 'Échec de la sauvegarde automatique : ';

export interface ReglageSauvegardeAuto {
  dossier: string;
  /** Clé AES-256-GCM non extractible : elle chiffre, elle ne se lit pas. */
  cle: CryptoKey;
  sel: Uint8Array;
  iterations: number;
  active_le: string;
}

export async function lireReglageAuto(): Promise<ReglageSauvegardeAuto | null> {
  const v = (await db.parametres.get(PARAMETRE_SAUVEGARDE_AUTO))?.valeur as Partial<ReglageSauvegardeAuto> | undefined;
  if (!v || typeof v.dossier !== 'string' || !v.cle || !(v.sel instanceof Uint8Array) || typeof v.iterations !== 'number') return null;
  return v as ReglageSauvegardeAuto;
}

export type Issue = { ok: true; message: string } | { ok: false; message: string };

export interface OptionsActivation {
  phrase: string;
  confirmation: string;
  dossier: string;
  hote?: DossierSauvegardes;
  iterations?: number;
  maintenant?: Date;
}

/** Refus avant tout travail : texte d'erreur, ou vide quand les deux phrases conviennent. */
export function erreurPhrasesAuto(phrase: string, confirmation: string): string {
  if (longueurPhrase(phrase) < LONGUEUR_MIN_PHRASE_AUTO) return MESSAGE_PHRASE_AUTO_COURTE;
  if (phrase !== confirmation) return MESSAGE_PHRASES_DIFFERENTES;
  return '';
}

/** Vérifie que le dossier s'écrit, dérive la clé (sel neuf) et range le réglage ; la phrase est oubliée ensuite. */
export async function activerSauvegardeAuto(o: OptionsActivation): Promise<Issue> {
  const refus = erreurPhrasesAuto(o.phrase, o.confirmation);
  if (refus) return { ok: false, message: refus };
  const hote = o.hote ?? dossierSauvegardesHote;
  const dossier = await hote.verifier(o.dossier.trim());
  if (!dossier.ok) return { ok: false, message: dossier.message };
  try {
    const sel = nouveauSel();
    const iterations = o.iterations ?? ITERATIONS_PAR_DEFAUT;
    const cle = await deriverCle(o.phrase, sel, iterations);
    const reglage: ReglageSauvegardeAuto = { dossier: dossier.valeur, cle, sel, iterations, active_le: (o.maintenant ?? new Date()).toISOString() };
    await db.parametres.put({ cle: PARAMETRE_SAUVEGARDE_AUTO, valeur: reglage });
    return { ok: true, message: `Sauvegarde automatique activée dans : ${dossier.valeur}` };
  } catch (e) {
    return { ok: false, message: `Activation impossible : ${e instanceof Error ? e.message : String(e)}` };
  }
}

/** Change de dossier sans redemander la phrase (la clé reste la même). */
export async function changerDossierAuto(dossier: string, hote: DossierSauvegardes = dossierSauvegardesHote): Promise<Issue> {
  const reglage = await lireReglageAuto();
  if (!reglage) return { ok: false, message: 'Sauvegarde automatique non activée.' };
  const verifie = await hote.verifier(dossier.trim());
  if (!verifie.ok) return verifie;
  await db.parametres.put({ cle: PARAMETRE_SAUVEGARDE_AUTO, valeur: { ...reglage, dossier: verifie.valeur } });
  return { ok: true, message: `Dossier des sauvegardes automatiques : ${verifie.valeur}` };
}

export async function desactiverSauvegardeAuto(): Promise<void> {
  await db.parametres.delete(PARAMETRE_SAUVEGARDE_AUTO);
}

export interface OptionsSauvegardeAuto {
  structure: Structure;
  /** « Sauvegarder maintenant » : même le jour d'une autre et sans changement. */
  forcer?: boolean;
  maintenant?: Date;
  hote?: DossierSauvegardes;
}

export type ResultatSauvegardeAuto =
  | { fait: false; raison: 'inactive' | 'deja-faite' | 'sans-changement' }
  | { fait: true; ok: true; chemin: string; supprimes: string[]; message: string }
  | { fait: true; ok: false; message: string };

const memeJourLocal = (a: Date, b: Date) => a.getFullYear() === b.getFullYear() && a.getMonth() === b.getMonth() && a.getDate() === b.getDate();

/**
 * Au premier démarrage ou déverrouillage du jour (s'il y a eu des changements depuis la dernière automatique),
 * ou sur demande : écrit le fichier, le relit depuis le disque et le déchiffre, puis fait la rotation.
 * Un échec est gardé pour le tableau de bord jusqu'au prochain succès ; rien n'est jamais levé.
 */
export async function sauvegarderAutomatiquement(o: OptionsSauvegardeAuto): Promise<ResultatSauvegardeAuto> {
  const maintenant = o.maintenant ?? new Date();
  const hote = o.hote ?? dossierSauvegardesHote;
  const reglage = await lireReglageAuto();
  if (!reglage) return { fait: false, raison: 'inactive' };
  if (!o.forcer) {
    const etat = await lireEtatSauvegardes();
    if (etat.derniereAuto && memeJourLocal(new Date(etat.derniereAuto), maintenant)) return { fait: false, raison: 'deja-faite' };
    if (!(await donneesModifieesDepuis(etat.derniereAuto))) return { fait: false, raison: 'sans-changement' };
  }
  const echec = async (message: string): Promise<ResultatSauvegardeAuto> => {
    const texte = PREFIXE_ECHEC_AUTO + message;
    await noterEchecSauvegardeAuto(maintenant, texte).catch(() => undefined);
    return { fait: true, ok: false, message: texte };
  };
  try {
    const clair = new TextEncoder().encode(await construireContenu(o.structure, maintenant));
    const texte = await produireFichierCompact(clair, reglage.cle, reglage.sel, reglage.iterations);
    const nom = nomSauvegardeAuto(maintenant);
    const ecrit = await hote.ecrire(reglage.dossier, nom, versBase64(new TextEncoder().encode(texte)));
    if (!ecrit.ok) return await echec(ecrit.message);
    // Relu depuis le disque : seul un fichier qui s'y déchiffre à l'identique compte comme sauvegarde.
    const relu = await hote.lire(reglage.dossier, nom);
    if (!relu.ok) return await echec(relu.message);
    if (!(await relireFichierCompact(new TextDecoder().decode(depuisBase64(relu.valeur)), reglage.cle, clair))) {
      return await echec('le fichier écrit ne se relit pas à l’identique.');
    }
    await noterSauvegarde(maintenant, true);
    const supprimes = await tourner(reglage.dossier, hote);
    if (typeof supprimes === 'string') return await echec(supprimes);
    return { fait: true, ok: true, chemin: ecrit.valeur, supprimes, message: `Sauvegarde automatique enregistrée dans : ${ecrit.valeur}` };
  } catch (e) {
    return echec(e instanceof Error && e.message ? e.message : 'erreur inattendue.');
  }
}

/** Noms supprimés, ou le texte de la première erreur. */
async function tourner(dossier: string, hote: DossierSauvegardes): Promise<string[] | string> {
  const liste = await hote.lister(dossier);
  if (!liste.ok) return liste.message;
  const supprimes: string[] = [];
  for (const nom of sauvegardesASupprimer(liste.valeur)) {
    const r = await hote.supprimer(dossier, nom);
    if (!r.ok) return r.message;
    supprimes.push(nom);
  }
  return supprimes;
}
