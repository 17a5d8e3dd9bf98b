import type { DefinitionChamp, DefinitionModule, TypeChamp } from '../../coeur/catalogue/types';
import { aujourdhuiFr } from '../../coeur/champs/dates';
import { estMontantChamp } from '../../coeur/champs/classification';
import { formaterMontant } from '../../coeur/champs/nombres';
import { LIGNE_ENTETE, reglagesParDefaut, type ReglagesTableau } from '../preferences/reglagesTableau';
import { resoudreAlignement } from './alignement';
import { geometrieA4, orientationSure } from './geometrie';
import { titreFicheVierge } from './titres';
import type { AlignementCellule, DocumentA4, Orientation, StructureDocument, TypeDocument } from './types';

/** Une fiche telle que le stockage la rend : une propriété par champ, plus les champs techniques. */
export type FicheDocument = Readonly<Record<string, unknown>>;

/** Ce que l'espace de travail fournit pour bâtir ses documents. */
export interface ContexteDocuments {
  module: DefinitionModule;
  structure: StructureDocument;
  devise: string;
  reglages?: ReglagesTableau;
}

function champ(module: DefinitionModule, cle: string): DefinitionChamp | undefined {
  return module.champs.find((c) => c.cle === cle);
}

function typeDe(module: DefinitionModule, cle: string): TypeChamp {
  return champ(module, cle)?.type ?? 'texte';
}

function estVide(v: unknown): boolean {
  return v === undefined || v === null || String(v).trim() === '';
}

export function colonnesDocument(module: DefinitionModule, orientation: Orientation): string[] {
  const { maxColonnes } = geometrieA4(orientation);
  const cles = [...module.colonnes];
  if (orientationSure(orientation) === 'landscape') {
    for (const c of module.champs) {
      if (cles.length >= maxColonnes) break;
      if (c.type !== 'textarea' && !cles.includes(c.cle)) cles.push(c.cle);
    }
  }
  return cles.slice(0, maxColonnes);
}

/** Première colonne de liste, sinon les huit premiers caractères de l'identifiant. */
export function referenceFiche(module: DefinitionModule, fiche: FicheDocument): string {
  const valeur = fiche[module.colonnes[0]];
  return estVide(valeur) ? String(fiche.id ?? '').slice(0, 8) : String(valeur).trim();
}

function montant(ctx: ContexteDocuments, v: unknown): string {
  const n = Number(v);
  return formaterMontant(estVide(v) || !Number.isFinite(n) ? 0 : n, ctx.devise);
}

function valeurFiche(ctx: ContexteDocuments, c: DefinitionChamp, v: unknown): string {
  if (estMontantChamp(c.cle, c.type)) return montant(ctx, v);
  const texte = v === undefined || v === null ? '' : String(v).trim();
  return texte === '' ? '—' : texte;
}

function documentFiche(ctx: ContexteDocuments, fiche: FicheDocument, titre: string, orientation: Orientation): DocumentA4 {
  const paires = ctx.module.champs.map((c) => [c.libelle, valeurFiche(ctx, c, fiche[c.cle])]);
  const commun = {
    titre,
    reference: referenceFiche(ctx.module, fiche),
    dateDocument: aujourdhuiFr(),
    structure: ctx.structure,
    signable: true,
    orientation,
  };
  if (orientation === 'portrait') {
    return {
      ...commun,
      entetes: ['Rubrique', 'Information enregistrée'],
      lignes: paires,
      alignements: ['left', 'left'],
      largeursColonnes: ['34%', '66%'],
    };
  }
  // En paysage, deux paires par ligne : la première moitié à gauche, la seconde à droite.
  const moitie = Math.ceil(paires.length / 2);
  const lignes = Array.from({ length: moitie }, (_, i) => [...paires[i], ...(paires[i + moitie] ?? ['', ''])]);
  return {
    ...commun,
    entetes: ['Rubrique', 'Information', 'Rubrique', 'Information'],
    lignes,
    alignements: ['left', 'left', 'left', 'left'],
    largeursColonnes: ['19%', '31%', '19%', '31%'],
  };
}

function documentListe(ctx: ContexteDocuments, fiches: readonly FicheDocument[], titre: string, orientation: Orientation): DocumentA4 {
  const reglages = ctx.reglages ?? reglagesParDefaut();
  const cles = colonnesDocument(ctx.module, orientation);
  const types = cles.map((k) => typeDe(ctx.module, k));
  const alignementsEntetes: AlignementCellule[] = cles.map((k, c) => resoudreAlignement(reglages, LIGNE_ENTETE, k, types[c]));
  const alignementsCellules: AlignementCellule[][] = fiches.map((f) =>
    cles.map((k, c) => resoudreAlignement(reglages, String(f.id ?? ''), k, types[c])),
  );
  const lignes = fiches.map((f) =>
    cles.map((k, c) => {
      const v = f[k];
      if (estMontantChamp(k, types[c])) return montant(ctx, v);
      return v === undefined || v === null ? '' : String(v);
    }),
  );
  return {
    titre,
    reference: fiches.length === 1 ? referenceFiche(ctx.module, fiches[0]) : undefined,
    dateDocument: aujourdhuiFr(),
    structure: ctx.structure,
    entetes: cles.map((k) => champ(ctx.module, k)?.libelle ?? k),
    lignes,
    alignements: alignementsEntetes.map((a) => a.h ?? 'left'),
    alignementsEntetes,
    alignementsCellules,
    densiteTableau: reglages.densiteGlobale,
    signable: true,
    orientation,
  };
}

export function documentVierge(module: DefinitionModule, structure: StructureDocument, orientation: Orientation): DocumentA4 {
  const g = geometrieA4(orientation);
  const champs = module.champs.filter((c) => c.type !== 'calcule').slice(0, g.maxChampsVierge);
  const entetes = ['Repère', ...champs.map((c) => c.libelle), 'Reporté', 'Réf. app'];
  const nbLignes = orientationSure(orientation) === 'landscape' ? 10 : 12;
  const lignes = Array.from({ length: nbLignes }, (_, i) => [String(i + 1), ...champs.map(() => ''), '[ ]', '']);
  return {
    titre: titreFicheVierge(module),
    dateDocument: aujourdhuiFr(),
    structure,
    entetes,
    lignes,
    alignements: entetes.map(() => 'left'),
    densiteTableau: 'normal',
    signable: false,
    orientation: orientationSure(orientation),
  };
}

export function construireDocumentModule(
  ctx: ContexteDocuments,
  fiches: readonly FicheDocument[],
  titre: string,
  orientation: Orientation,
  type: TypeDocument,
): DocumentA4 {
  const o = orientationSure(orientation);
  if (type === 'vierge') return documentVierge(ctx.module, ctx.structure, o);
  if (type === 'fiche' && fiches.length === 1) return documentFiche(ctx, fiches[0], titre, o);
  return documentListe(ctx, fiches, titre, o);
}
