import { execFileSync } from 'node:child_process';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterAll, describe, expect, it, vi } from 'vitest';
import { choixCouvrants, ficheAvec, modulesNouveautes } from '../../coeur/catalogue/faitsCliniques.fixture';
import { exporterPdfModule } from './actionsModule';
import { structureTest } from './essais/fixtures';
import type { HoteDocuments } from './export';

// Fiche PDF d'un enregistrement : chaque issue réelle ajoutée aux listes, et les dates de l'enfant, imprimées sous
// leur rubrique ; une fiche d'avant ces dates s'imprime avec « — ».

vi.mock('./chargeurPdf', () => import('./essais/chargeurNode'));

const dossier = mkdtempSync(join(tmpdir(), 'kaloma-pdf-faits-'));
afterAll(() => rmSync(dossier, { recursive: true, force: true }));

/** PDF confié à l'hôte d'essai, relu par pdftotext (une ligne de tableau par ligne de texte). */
async function textePdf(module: ReturnType<typeof modulesNouveautes>[number], fiche: Record<string, unknown>): Promise<string> {
  let base64 = '';
  const hote: HoteDocuments = {
    enregistrerFichier: async (nom, _type, contenu) => {
      base64 = contenu;
      return { ok: true, message: '', chemin: `/docs/${nom}` };
    },
    pontImpressionMobile: () => null,
  };
  const r = await exporterPdfModule({ module, structure: structureTest, devise: 'FCFA' }, [fiche], module.objetCentral, 'portrait', 'fiche', hote);
  expect(r.ok).toBe(true);
  const fichier = join(dossier, `f${Math.random().toString(36).slice(2)}.pdf`);
  writeFileSync(fichier, Buffer.from(base64, 'base64'));
  return execFileSync('pdftotext', ['-raw', fichier, '-'], { encoding: 'utf8' }).replace(/[ \t]+/g, ' ');
}

describe.each(modulesNouveautes().map((m) => [m.id, m] as const))('%s : fiche PDF', (_id, module) => {
  it('chaque nouveauté imprimée sur la ligne de sa rubrique', async () => {
    for (const [i, choix] of choixCouvrants(module).entries()) {
      const texte = await textePdf(module, { id: `a1b2c3d4-0000-4000-8000-00000000000${i}`, ...ficheAvec(module, choix, i) });
      for (const [cle, valeur] of Object.entries(choix)) {
        const libelle = module.champs.find((c) => c.cle === cle)!.libelle;
        expect(texte, `${cle} = ${valeur}`).toContain(`${libelle} ${valeur}`);
      }
    }
  }, 120_000);
});

it('examen d’enfant d’avant les dates de l’enfant : « — » sous leurs rubriques, le reste comme avant', async () => {
  const module = modulesNouveautes().find((m) => m.id === 'module4')!;
  const texte = await textePdf(module, { id: 'a1b2c3d4-0000-4000-8000-000000000009', ...module.exemples[0] });
  expect(texte).toContain("Date d'arrêt de l'allaitement —");
  expect(texte).toContain("Date de naissance de l'enfant —");
  expect(texte).toContain('Résultat & décision Négatif — Non infecté');
}, 60_000);
