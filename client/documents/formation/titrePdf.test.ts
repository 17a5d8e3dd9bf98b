import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { afterAll, describe, expect, test, vi } from 'vitest';
import type { HoteDocuments } from '../pdf/export';
import { genererTitrePdf } from './genererTitre';
import type { ImagesEditeur } from './definitionTitrePdf';
import type { Titre } from './titre';

vi.mock('../pdf/chargeurPdf', () => import('../pdf/essais/chargeurNode'));

const dossier = mkdtempSync(join(tmpdir(), 'kaloma-titre-'));
afterAll(() => rmSync(dossier, { recursive: true, force: true }));

const png = (nom: string) =>
  `data:image/png;base64,${readFileSync(resolve(__dirname, '../../public/medias/logos', nom)).toString('base64')}`;
const imagesReelles = async (): Promise<ImagesEditeur> => ({
  logo: png('editeur-logo.png'),
  signature: png('editeur-signature.png'),
  cachet: png('editeur-cachet.png'),
});

function hoteEssai(echec?: string) {
  const appels: { nom: string; type: string; base64: string; ouvrir: boolean }[] = [];
  const hote: HoteDocuments = {
    enregistrerFichier: async (nom, type, base64, ouvrir) => {
      appels.push({ nom, type, base64, ouvrir });
      return echec ? { ok: false, message: echec } : { ok: true, chemin: `/docs/${nom}`, message: `Fichier enregistré dans : /docs/${nom}` };
    },
    pontImpressionMobile: () => null,
  };
  return { hote, appels };
}

function lirePdf(base64: string): { texte: string; pages: number } {
  const fichier = join(dossier, `t${Math.random().toString(36).slice(2)}.pdf`);
  writeFileSync(fichier, Buffer.from(base64, 'base64'));
  const info = execFileSync('pdfinfo', [fichier], { encoding: 'utf8' });
  return {
    texte: execFileSync('pdftotext', ['-raw', fichier, '-'], { encoding: 'utf8' }),
    pages: Number(/Pages:\s+(\d+)/.exec(info)?.[1]),
  };
}

const certificat: Titre = {
  typeTitre: 'certificat',
  apprenant: 'Awa « Maman » N’Zaou-Mbemba',
  moduleNom: 'Accouchements sécurisés et prophylaxie « néonatale » (NVP / AZT) — l’essai',
  note: 16,
  dateReussite: '05/12/2026',
  dateDelivrance: '05/12/2026',
  reference: 'CERT-PTM-MODULE3-5555',
};

// Premier rendu : chargement de la bibliothèque et des polices, long sur une machine chargée.
describe('genererTitrePdf', { timeout: 60_000 }, () => {
  test('certificat : une page A4, textes tels quels (accents, guillemets), nom de fichier et ouverture', async () => {
    const { hote, appels } = hoteEssai();
    const r = await genererTitrePdf(certificat, { hote, images: imagesReelles });
    expect(r).toEqual({ ok: true, chemin: '/docs/Certificat-KALOMA-CERT-PTM-MODULE3-5555.pdf', message: 'Fichier enregistré dans : /docs/Certificat-KALOMA-CERT-PTM-MODULE3-5555.pdf' });
    expect(appels).toHaveLength(1);
    expect(appels[0]).toMatchObject({ nom: 'Certificat-KALOMA-CERT-PTM-MODULE3-5555.pdf', type: 'application/pdf', ouvrir: true });
    const { texte, pages } = lirePdf(appels[0].base64);
    expect(pages).toBe(1);
    const plat = texte.replace(/\s+/g, ' ');
    for (const attendu of [
      'CERTIFICAT OFFICIEL DE RÉUSSITE DE MODULE',
      'Décerné à',
      'Awa « Maman » N’Zaou-Mbemba',
      'KALOMA certifie que Awa « Maman » N’Zaou-Mbemba a réussi avec succès le module « Accouchements sécurisés et prophylaxie « néonatale » (NVP / AZT) — l’essai » de la formation officielle à l\'utilisation de KALOMA PTME, avec la note vérifiée de 16/20 (seuil requis : 14/20).',
      'Réf. : CERT-PTM-MODULE3-5555',
      'Réussite : 05/12/2026',
      'Délivré le : 05/12/2026',
      'Application métier KALOMA PTME (v1.0.0)',
      'Module validé Accouchements sécurisés et prophylaxie « néonatale » (NVP / AZT) — l’essai — Note 16/20',
      'Date de réussite / Date de délivrance 05/12/2026 / 05/12/2026',
      'Fait à Brazzaville, le 05/12/2026',
      'POUR KALOMA',
      'Réf. CERT-PTM-MODULE3-5555 · Page 1 / 1',
    ]) {
      expect(plat).toContain(attendu);
    }
  });

  test('diplôme : intitulé, parcours complet, nom de fichier', async () => {
    const { hote, appels } = hoteEssai();
    const diplome: Titre = { typeTitre: 'diplome', apprenant: 'Clarisse Ngoma', dateReussite: '13/12/2026', dateDelivrance: '13/12/2026', reference: 'DIPL-PTM-0042' };
    const r = await genererTitrePdf(diplome, { hote, images: imagesReelles });
    expect(r.ok).toBe(true);
    expect(appels[0].nom).toBe('Diplome-KALOMA-DIPL-PTM-0042.pdf');
    const { texte, pages } = lirePdf(appels[0].base64);
    expect(pages).toBe(1);
    const plat = texte.replace(/\s+/g, ' ');
    expect(plat).toContain('DIPLÔME OFFICIEL KALOMA DE FIN DE FORMATION');
    expect(plat).toContain(
      "KALOMA certifie que Clarisse Ngoma a complété et réussi avec succès l'ensemble des 5 modules de la formation officielle à l'utilisation de l'application métier KALOMA PTME (v1.0.0).",
    );
    expect(plat).toContain('Parcours validé Intégralité des 5 modules métier');
    expect(plat).not.toContain('Module validé');
  });

  test('échec de l’enregistrement : le message de l’opération d’enregistrement ; visuels illisibles : le titre sort sans eux', async () => {
    const { hote } = hoteEssai('Écriture fichier impossible : disque plein');
    expect(await genererTitrePdf(certificat, { hote, images: imagesReelles })).toEqual({ ok: false, message: 'Écriture fichier impossible : disque plein' });
    const sansImages = hoteEssai();
    const r = await genererTitrePdf(certificat, { hote: sansImages.hote, images: async () => ({}) });
    expect(r.ok).toBe(true);
    expect(lirePdf(sansImages.appels[0].base64).texte).toContain('CERTIFICAT OFFICIEL DE RÉUSSITE DE MODULE');
  });
});
