// Norme de date de l'application : JJ/MM/AAAA partout, à l'écran comme dans le stockage.

export interface ResultatDate {
  valide: boolean;
  erreur?: string;
  iso?: string;
}

const deux = (n: number): string => String(n).padStart(2, '0');

export const MESSAGE_FORMAT_DATE = 'Format attendu : JJ/MM/AAAA (ex. 20/11/2026).';
export const MESSAGE_MOIS = 'Le mois doit être compris entre 01 et 12.';
export const MESSAGE_ANNEE = "L'année doit être comprise entre 1900 et 2100.";
export const MESSAGE_JOUR = 'Le jour doit être compris entre 01 et 31.';
export const MESSAGE_DATE_OBLIGATOIRE = 'La date est obligatoire (format JJ/MM/AAAA).';

export function joursDansMois(mois: number, annee: number): number {
  if (mois === 2) {
    const bissextile = (annee % 4 === 0 && annee % 100 !== 0) || annee % 400 === 0;
    return bissextile ? 29 : 28;
  }
  return [4, 6, 9, 11].includes(mois) ? 30 : 31;
}

export function validerDateFr(texte: string): ResultatDate {
  const t = String(texte ?? '').trim();
  const m = /^(\d{2})\/(\d{2})\/(\d{4})$/.exec(t);
  if (!m) return { valide: false, erreur: MESSAGE_FORMAT_DATE };
  const [, jj, mm, aaaa] = m;
  const jour = Number(jj);
  const mois = Number(mm);
  const annee = Number(aaaa);
  if (mois < 1 || mois > 12) return { valide: false, erreur: MESSAGE_MOIS };
  if (annee < 1900 || annee > 2100) return { valide: false, erreur: MESSAGE_ANNEE };
  if (jour < 1 || jour > joursDansMois(mois, annee)) {
    return { valide: false, erreur: `La date ${t} n'existe pas dans le calendrier.` };
  }
  return { valide: true, iso: `${aaaa}-${mm}-${jj}` };
}

/** Contrôle d'une date en cours de frappe : seules les parties déjà tapées sont jugées. */
export function validerDateSaisie(texte: string, obligatoire: boolean): ResultatDate {
  const t = String(texte ?? '').trim();
  if (t === '') return obligatoire ? { valide: false, erreur: MESSAGE_DATE_OBLIGATOIRE } : { valide: true };
  const chiffres = t.replace(/\D/g, '');
  if (chiffres.length >= 2) {
    const jour = Number(chiffres.slice(0, 2));
    if (jour < 1 || jour > 31) return { valide: false, erreur: MESSAGE_JOUR };
  }
  if (chiffres.length >= 4) {
    const mois = Number(chiffres.slice(2, 4));
    if (mois < 1 || mois > 12) return { valide: false, erreur: MESSAGE_MOIS };
  }
  if (t.length === 10) {
    const { valide, erreur } = validerDateFr(t);
    return valide ? { valide } : { valide, erreur };
  }
  return { valide: true };
}

const DEBUT_ISO = /^(\d{4})-(\d{2})-(\d{2})/;

export function isoVersFr(texte: string): string {
  const m = DEBUT_ISO.exec(texte);
  return m ? `${m[3]}/${m[2]}/${m[1]}` : texte;
}

/** Masque de frappe : ne réordonne jamais les chiffres. */
export function masquerDateSaisie(texte: string): string {
  const t = String(texte ?? '').trim();
  if (DEBUT_ISO.test(t)) return isoVersFr(t);
  const c = t.replace(/\D/g, '').slice(0, 8);
  if (c.length <= 2) return c;
  if (c.length <= 4) return `${c.slice(0, 2)}/${c.slice(2)}`;
  return `${c.slice(0, 2)}/${c.slice(2, 4)}/${c.slice(4)}`;
}

export function dateFr(d: Date): string {
  return `${deux(d.getDate())}/${deux(d.getMonth() + 1)}/${String(d.getFullYear()).padStart(4, '0')}`;
}

export function aujourdhuiFr(): string {
  return dateFr(new Date());
}

export function selectionSegmentDate(position: number): { debut: number; fin: number } {
  if (position <= 2) return { debut: 0, fin: 2 };
  if (position <= 5) return { debut: 3, fin: 5 };
  return { debut: 6, fin: 10 };
}
