import { execFileSync } from 'node:child_process';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterAll, describe, expect, it, vi } from 'vitest';
import { module1 } from '../../coeur/catalogue';
import { exporterPdfModule, genererFicheVierge, imprimerModule, nomFichierDocument, nomFichierVierge } from './actionsModule';
import type { ContexteDocuments } from './documentsModule';
import { exporterDocumentPdf, nomFichierPdf, type HoteDocuments } from './export';
import { documentTest, structureTest } from './essais/fixtures';

vi.mock('./chargeurPdf', () => import('./essais/chargeurNode'));

const dossier = mkdtempSync(join(tmpdir(), 'kaloma-pdf-'));
afterAll(() => rmSync(dossier, { recursive: true, force: true }));

/** Hôte d'essai : garde ce qu'on lui confie et répond comme l'hôte de bureau. */
function hoteEssai(reponse: { ok: boolean; message: string } | Error = { ok: true, message: 'Fichier enregistré dans : /x' }) {
  const appels: { nom: string; type: string; base64: string; ouvrir: boolean }[] = [];
  const hote: HoteDocuments = {
    enregistrerFichier: async (nom, type, base64, ouvrir) => {
      appels.push({ nom, type, base64, ouvrir });
      if (reponse instanceof Error) throw reponse;
      return { ...reponse, chemin: reponse.ok ? `/docs/${nom}` : undefined };
    },
    pontImpressionMobile: () => null,
  };
  return { hote, appels };
}

/** Mode brut : les espaces des textes alignés à droite y restent visibles. */
function texteDuPdf(base64: string): string {
  const fichier = join(dossier, `d${Math.random().toString(36).slice(2)}.pdf`);
  writeFileSync(fichier, Buffer.from(base64, 'base64'));
  return execFileSync('pdftotext', ['-raw', fichier, '-'], { encoding: 'utf8' });
}

describe('nomFichierPdf', () => {
  it.each([
    ['etat', 'etat.pdf'],
    ['etat.pdf', 'etat.pdf'],
    ['etat.PDF', 'etat.PDF.pdf'],
  ])('%s → %s', (nom, attendu) => expect(nomFichierPdf(nom)).toBe(attendu));

  it('noms des documents du module', () => {
    expect(nomFichierDocument('module1', 'landscape', 1765000000000)).toBe('module1-landscape-1765000000000.pdf');
    expect(nomFichierVierge('module2', 'portrait')).toBe('fiche-vierge-module2-portrait.pdf');
  });
});

describe('exporterDocumentPdf (vraie bibliothèque PDF)', () => {
  it('rend un vrai PDF dont le texte sort tel quel : titre en capitales, en-tête, « Réf. : », « Fait à », pied de page', async () => {
    const { hote, appels } = hoteEssai();
    const lignes = Array.from({ length: 60 }, (_, i) => [`L${i + 1}`, 'Émilie & "Zoé"', '5 < 6 > 4']);
    const r = await exporterDocumentPdf(documentTest({ orientation: 'landscape', lignes }), 'etat', undefined, hote);
    expect(r.ok).toBe(true);
    expect(appels).toHaveLength(1);
    expect(appels[0]).toMatchObject({ nom: 'etat.pdf', type: 'application/pdf', ouvrir: true });
    expect(Buffer.from(appels[0].base64, 'base64').subarray(0, 5).toString()).toBe('%PDF-');
    const texte = texteDuPdf(appels[0].base64);
    expect(texte).toContain('ÉTAT — DOSSIERS MÈRES');
    expect(texte).toContain('CSI Maternité <Makélékélé> & "Fils"');
    expect(texte).toContain('Réf. : PTME-2026-001');
    expect(texte).toContain('Date : 13/12/2026');
    expect(texte).toContain('Émilie & "Zoé"');
    expect(texte).toContain('5 < 6 > 4');
    expect(texte).toContain('Fait à Brazzaville, le 13/12/2026');
    expect(texte).toMatch(/A4 Paysage · Page 1 sur (\d+)/);
    const pages = Number(/Page 1 sur (\d+)/.exec(texte)?.[1]);
    expect(pages).toBeGreaterThan(1);
    expect(texte).toContain(`A4 Paysage · Page ${pages} sur ${pages}`);
  }, 60_000);

  it('un échec d\'enregistrement remonte avec le message de l\'hôte', async () => {
    const { hote } = hoteEssai({ ok: false, message: "Échec d'enregistrement Windows : disque plein" });
    const r = await exporterDocumentPdf(documentTest(), 'x.pdf', false, hote);
    expect(r).toMatchObject({ ok: false, message: "Échec d'enregistrement Windows : disque plein" });
  }, 60_000);
});

/** Mots du PDF avec leur boîte (points), page par page. */
function motsDuPdf(base64: string): { page: number; largeurPage: number; texte: string; xMax: number }[] {
  const fichier = join(dossier, `b${Math.random().toString(36).slice(2)}.pdf`);
  writeFileSync(fichier, Buffer.from(base64, 'base64'));
  const html = execFileSync('pdftotext', ['-bbox', fichier, '-'], { encoding: 'utf8', maxBuffer: 64 * 1024 * 1024 });
  const mots: { page: number; largeurPage: number; texte: string; xMax: number }[] = [];
  let page = 0;
  let largeurPage = 0;
  for (const ligne of html.split('\n')) {
    const p = /<page width="([\d.]+)"/.exec(ligne);
    if (p) {
      page++;
      largeurPage = Number(p[1]);
    }
    const m = /<word xMin="[\d.]+" yMin="[\d.]+" xMax="([\d.]+)" yMax="[\d.]+">([^<]*)<\/word>/.exec(ligne);
    if (m) mots.push({ page, largeurPage, texte: m[2], xMax: Number(m[1]) });
  }
  return mots;
}

describe('rien ne disparaît ni ne déborde du PDF (vraie bibliothèque, texte relu par pdftotext)', () => {
  const ctx: ContexteDocuments = { module: module1, structure: structureTest, devise: 'FCFA' };
  // Une note repérable : chaque mot est numéroté, on vérifie qu'aucun ne manque.
  const note = (n: number) => Array.from({ length: n }, (_, i) => `mot${i}`).join(' ');

  it.each([
    ['portrait', 1000],
    ['landscape', 550],
    ['portrait', 2500],
  ] as const)('fiche %s : une note de %i mots plus haute qu’une page est coupée sur plusieurs pages, sa rubrique voisine reste', async (orientation, nbMots) => {
    const { hote, appels } = hoteEssai();
    const fiche = { id: 'a1b2c3d4-0000-4000-8000-000000000000', code_patiente: 'PTME-9', statut: 'Transférée', quantite: 7, observations: note(nbMots) };
    await exporterPdfModule(ctx, [fiche], 'Dossier mère', orientation, 'fiche', hote);
    const texte = texteDuPdf(appels[0].base64);
    const mots = new Set(texte.split(/\s+/));
    const manquants = Array.from({ length: nbMots }, (_, i) => `mot${i}`).filter((m) => !mots.has(m));
    expect(manquants.slice(0, 5)).toEqual([]);
    // La rubrique de la note, et en paysage sa voisine de ligne (« CPN réalisées ») avec sa valeur.
    expect(texte).toContain('notes confidentielles');
    expect(texte).toContain('CPN réalisées');
    expect(texte).toContain('Statut cohorte');
    expect(texte).toContain('Transférée');
    expect(texte).toContain('Fait à Brazzaville');
  }, 120_000);

  it.each([16, 48, 200])('liste paysage : un mot de %i caractères est coupé dans sa cellule, les neuf colonnes restent dans la page', async (longueur) => {
    const { hote, appels } = hoteEssai();
    const mot = 'X'.repeat(longueur);
    const fiches = [{ id: 'a1b2c3d4-0000-4000-8000-000000000000', code_patiente: mot, centre_suivi: mot, statut: 'Transférée', quantite: 3 }];
    await exporterPdfModule(ctx, fiches, 'État — Dossiers', 'landscape', 'liste', hote);
    const mots = motsDuPdf(appels[0].base64);
    const debordants = mots.filter((m) => m.xMax > m.largeurPage - 28 + 0.5);
    expect(debordants.map((m) => m.texte)).toEqual([]);
    // Toutes les lettres du mot sont là (coupées sur plusieurs lignes ; la référence de l'en-tête le répète), et la dernière colonne aussi.
    const x = mots.filter((m) => /^X+$/.test(m.texte)).reduce((n, m) => n + m.texte.length, 0);
    expect(x).toBeGreaterThanOrEqual(2 * longueur);
    expect(mots.some((m) => m.texte === 'CPN')).toBe(true);
  }, 120_000);
});

describe('actions du module : messages', () => {
  const ctx: ContexteDocuments = { module: module1, structure: structureTest, devise: 'FCFA' };
  const fiche = { id: 'a1b2c3d4-0000-4000-8000-000000000000', code_patiente: 'PTME-1' };

  it.each([
    ['message de l\'hôte + libellé', { ok: true, message: 'Fichier enregistré dans : /d/x.pdf' }, 'Fichier enregistré dans : /d/x.pdf (Paysage (A4 horizontal))'],
    ['succès muet', { ok: true, message: '' }, 'Export PDF terminé (Paysage (A4 horizontal)).'],
    ['échec muet', { ok: false, message: '' }, "Échec de l'export PDF."],
    ['exception', new Error('disque débranché'), 'Erreur export PDF : disque débranché'],
  ])('exporterPdfModule : %s', async (_, reponse, attendu) => {
    const { hote, appels } = hoteEssai(reponse);
    const r = await exporterPdfModule(ctx, [fiche], 'État — X', 'landscape', 'liste', hote);
    expect(r.message).toBe(attendu);
    expect(appels[0].nom).toMatch(/^module1-landscape-\d{13}\.pdf$/);
  }, 60_000);

  it('fiche vierge : nom fixe et message propre', async () => {
    const { hote, appels } = hoteEssai({ ok: true, message: '' });
    const r = await genererFicheVierge(module1, structureTest, 'portrait', hote);
    expect(appels[0]).toMatchObject({ nom: 'fiche-vierge-module1-portrait.pdf', ouvrir: true });
    expect(r.message).toBe('Fiche vierge PDF générée (Portrait (A4 vertical)).');
    const texte = texteDuPdf(appels[0].base64);
    expect(texte).toContain('FICHE DE SAISIE VIERGE');
    expect(texte).not.toContain('Fait à');
  }, 60_000);

  it('impression par le pont mobile : PDF confié, message Android + libellé ; échec rapporté', async () => {
    const printPdf = vi.fn().mockResolvedValue(undefined);
    const hote: HoteDocuments = { ...hoteEssai().hote, pontImpressionMobile: () => ({ printPdf }) };
    const r = await imprimerModule(ctx, [fiche], 'Dossier mère', 'portrait', 'fiche', hote);
    expect(r.message).toBe("Service d'impression Android ouvert (Portrait). (Portrait (A4 vertical))");
    const appel = printPdf.mock.calls[0][0];
    expect(appel).toMatchObject({ jobName: 'Dossier mère', orientation: 'portrait' });
    expect(appel.filename).toMatch(/^print-\d+\.pdf$/);
    expect(texteDuPdf(appel.base64)).toContain('DOSSIER MÈRE');
    printPdf.mockRejectedValueOnce(new Error('pas d\'imprimante'));
    const echec = await imprimerModule(ctx, [fiche], 'Dossier mère', 'portrait', 'fiche', hote);
    expect(echec).toMatchObject({ ok: false, message: "Impression Android impossible : pas d'imprimante (Portrait (A4 vertical))" });
  }, 60_000);
});
