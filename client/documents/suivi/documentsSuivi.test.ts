import { describe, expect, it } from 'vitest';
import { calculerRelances } from '../../coeur/suivi/relances';
import { numeroJour } from '../../coeur/suivi/jours';
import { COHORTE } from '../../coeur/suivi/cohorte.fixture';
import { documentRelances, texteRappel, texteRetard } from './documentsSuivi';
import { lienRappelSansDestinataire } from './rappel';
import { structureSurDefauts } from '../../coeur/structure/structure';

const lignes = calculerRelances(COHORTE, numeroJour('13/12/2026')!).lignes;

describe('documents des relances', () => {
  it('rappel WhatsApp : aucun destinataire intégré, le code et le motif, jamais le nom de la patiente', () => {
    const ligne = lignes.find((l) => l.code === 'PTME-2026-999')!;
    const texte = texteRappel(ligne, 'Maternité de Talangaï');
    expect(texte).toContain('Dossier PTME-2026-999 — Renouvellement ARV en retard.');
    // Le champ de lien porte « PTME-2026-999 — inconnue » : seul le code sort de l'application.
    expect(texte).not.toContain('inconnue');
    const lien = lienRappelSansDestinataire(texte);
    expect(lien.startsWith('https://wa.me/?text=')).toBe(true);
    expect(decodeURIComponent(lien.slice('https://wa.me/?text='.length))).toBe(texte);
  });

  it('liste A4 : une ligne par relance, lien non reconnu signalé, niveau et retard lisibles', () => {
    const doc = documentRelances(lignes, structureSurDefauts({}), '13/12/2026', '');
    expect(doc.lignes).toHaveLength(19);
    expect(doc.entetes).toHaveLength(doc.alignements.length);
    expect(doc.lignes.every((l) => l.length === doc.entetes.length)).toBe(true);
    expect(doc.lignes[6].slice(0, 5)).toEqual([
      'PTME-2026-999 (lien non reconnu)',
      'Renouvellement ARV en retard',
      'Renouvellement ARV prévu le 15/11/2026 non fait (28 jours de retard)',
      'Perdue de vue',
      '28 j',
    ]);
    expect([texteRetard(null), texteRetard(-7), texteRetard(0), texteRetard(12)]).toEqual(['—', 'dans 7 j', "aujourd'hui", '12 j']);
  });
});
