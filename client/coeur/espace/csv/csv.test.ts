import { describe, expect, test } from 'vitest';
import { module1, module2 } from '../../catalogue';
import { decouperLigneCsv } from '../../champs';
import { construireCsv, messageExport, nomFichierCsv } from './export';
import { analyserCsv, decoderCsv, decouperLignes, MESSAGE_CSV_ILLISIBLE, MESSAGE_CSV_VIDE } from './import';

const fiche = (n: number, extra: Record<string, unknown> = {}) => ({
  id: `id-${n}`,
  op_uuid: `op-${n}`,
  version_enregistrement: 2,
  code_patiente: `DOS-2026-000${n}`,
  date_inclusion: '10/06/2026',
  terme_prevu: '18/12/2026',
  identifiant_anonymise: `Patiente ${n}; "dite" M.N.`,
  centre_suivi: 'CSI Maternité Makélékélé',
  stade_clinique: 'Stade 2 — Modéré',
  quantite: 4,
  prix_unitaire: 2500,
  montant_total: 10000,
  montant_verse: 1000,
  reste_a_payer: 9000,
  statut: 'À relancer',
  observations: 'Ligne 1\r\nLigne 2 ; fin',
  est_exemple: true,
  ...extra,
});

describe('export CSV', () => {
  test('BOM, libellés complets, « ; », CR LF, pas de fin de ligne finale', () => {
    const csv = construireCsv(module1.champs, [fiche(1)]);
    expect(csv.startsWith('\uFEFFN° cohorte PTME;Date d\'inclusion;Terme prévu (DPA);')).toBe(true);
    expect(csv.endsWith('"Ligne 1\r\nLigne 2 ; fin"')).toBe(true);
    expect(csv.split('\r\n')[1]).toContain(';"Patiente 1; ""dite"" M.N.";');
  });
  test('cellules de texte lues comme formules par un tableur : neutralisées, puis relues à l’identique', () => {
    const dangereux = ['=HYPERLINK("http://x";"clic")', '+33 6 12', '-2+3+cmd|\' /C calc\'!A0', '@SUM(A1)', '\tcaché', '\r=1+1', "'=déjà", "''@x"];
    const fiches = dangereux.map((texte, n) => fiche(n, { identifiant_anonymise: texte, observations: texte, quantite: -3, prix_unitaire: 2500.5 }));
    const csv = construireCsv(module1.champs, fiches);
    const lignes = decouperLignes(csv.slice(1))!;
    lignes.slice(1).forEach((ligne, i) => {
      const cellule = decouperLigneCsv(ligne)[3];
      expect(cellule, dangereux[i]).toMatch(/^'/);
      // Les nombres restent des nombres lisibles par le tableur.
      expect(decouperLigneCsv(ligne).slice(6, 8)).toEqual(['-3', '2500.5']);
    });
    const r = analyserCsv(csv, module1);
    if (!r.ok) throw new Error(r.message);
    expect(r.lignes.map((l) => l.identifiant_anonymise)).toEqual(dangereux);
    expect(r.lignes.map((l) => l.observations)).toEqual(dangereux);
    // Un texte ordinaire qui commence par une apostrophe n'est pas touché.
    expect(construireCsv(module1.champs, [fiche(9, { observations: "'ok" })]).endsWith(";'ok")).toBe(true);
  });

  test('nom de fichier et message', () => {
    expect(nomFichierCsv('module3', new Date(2026, 0, 5))).toBe('module3-05-01-2026.csv');
    expect(messageExport(2, { ok: true, message: 'Fichier « x » téléchargé.' })).toBe('2 ligne(s) CSV exportée(s). Fichier « x » téléchargé.');
    expect(messageExport(2, { ok: false, message: 'Échec du téléchargement : x' })).toBe('Échec du téléchargement : x');
  });
});

describe('import CSV', () => {
  test('aller-retour : un export réimporté redonne les mêmes valeurs de champs', () => {
    const fiches = [fiche(1), fiche(2, { observations: '', quantite: 0, montant_total: 0, reste_a_payer: 0, statut: 'Transférée' })];
    const r = analyserCsv(construireCsv(module1.champs, fiches), module1);
    if (!r.ok) throw new Error(r.message);
    expect(r.lignes).toHaveLength(2);
    r.lignes.forEach((valeurs, i) => {
      for (const c of module1.champs) expect(valeurs[c.cle], c.cle).toEqual(fiches[i][c.cle as keyof ReturnType<typeof fiche>]);
      expect(valeurs.est_exemple).toBe(false);
    });
  });

  test('en-têtes par clé ou libellé, séparateur « , », nombres, calculés et valeurs automatiques', () => {
    const texte = 'Quantite,PRIX_UNITAIRE,Centre de santé / Maternité,Colonne inconnue,Statut cohorte\n' +
      '3,2 500,CSI Talangaï,x,Suivi prénatal actif\n' +
      'abc,"1,5",,y\n';
    const r = analyserCsv(texte, module1);
    if (!r.ok) throw new Error(r.message);
    const [a, b] = r.lignes;
    expect(a).toMatchObject({ quantite: 3, prix_unitaire: 2500, montant_total: 7500, reste_a_payer: 7500, centre_suivi: 'CSI Talangaï' });
    expect(a.date_inclusion).toMatch(/^\d{2}\/\d{2}\/\d{4}$/);
    expect(a.code_patiente).toMatch(/^DOS-\d{4}-\d{4}$/);
    expect(a).not.toHaveProperty('Colonne inconnue');
    expect(b).toMatchObject({ quantite: 0, prix_unitaire: 1.5, centre_suivi: '', montant_total: 0 });
    expect(b).not.toHaveProperty('statut');
  });

  test('montants et entiers lus comme dans le formulaire : virgule décimale gardée, fraction d’un entier refusée', () => {
    const r = analyserCsv('prix_unitaire;montant_verse;quantite\n2 500,50;1.5;3\n"12 500";;4,0', module1);
    if (!r.ok) throw new Error(r.message);
    expect(r.lignes.map((l) => [l.prix_unitaire, l.montant_verse, l.quantite])).toEqual([
      [2500.5, 1.5, 3],
      [12500, 0, 4],
    ]);
    // Rien n'est importé : la ligne et la colonne fautives sont nommées.
    expect(analyserCsv('quantite;centre_suivi\n3;A\n2,5;B', module1)).toEqual({
      ok: false,
      message: 'Ligne 3 : le champ « CPN réalisées » attend un nombre entier (sans virgule) : « 2,5 ». Aucune ligne importée.',
    });
  });

  test('un en-tête accentué que le libellé n’a pas n’est pas reconnu', () => {
    const r = analyserCsv('Quantité;Centre_suivi\n5;A', module1);
    if (!r.ok) throw new Error(r.message);
    expect(r.lignes[0]).not.toHaveProperty('quantite');
    expect(r.lignes[0].centre_suivi).toBe('A');
  });

  test.each([
    ['une seule ligne', 'N° cohorte PTME;Statut cohorte', MESSAGE_CSV_VIDE],
    ['lignes vides seulement après l’en-tête', 'quantite\r\n  \r\n\r\n', MESSAGE_CSV_VIDE],
    ['fichier vide', '', MESSAGE_CSV_VIDE],
    ['guillemets laissés ouverts', 'quantite;observations\n1;"début sans fin\n2;x', MESSAGE_CSV_ILLISIBLE],
    ['aucune colonne reconnue', 'a;b\n1;2', MESSAGE_CSV_ILLISIBLE],
  ])('%s → message', (_cas, texte, message) => {
    expect(analyserCsv(texte, module1)).toEqual({ ok: false, message });
  });

  test('encodage : UTF-8 strict, BOM retiré, Latin-1 refusé', () => {
    expect(decoderCsv(new TextEncoder().encode('\uFEFFquantite\n1'))).toBe('quantite\n1');
    expect(decoderCsv(new Uint8Array([0x71, 0x75, 0xe9, 0x0a]))).toBeNull();
    expect(decoderCsv(new Uint8Array([0xff, 0xfe, 0x71, 0x00]))).toBeNull();
  });

  test('10 000 lignes et une cellule de 5 Mo se lisent sans perte', () => {
    const grosse = 'x'.repeat(5 * 1024 * 1024);
    const lignes = ['code_dispensation;observations'];
    for (let i = 0; i < 10_000; i++) lignes.push(`C-${i};${i === 5000 ? grosse : 'ok'}`);
    const debut = performance.now();
    const r = analyserCsv(lignes.join('\r\n'), module2);
    expect(performance.now() - debut).toBeLessThan(20_000);
    if (!r.ok) throw new Error(r.message);
    expect(r.lignes).toHaveLength(10_000);
    expect(r.lignes[5000].observations).toHaveLength(grosse.length);
    expect(r.lignes[9999].code_dispensation).toBe('C-9999');
  }, 60_000);

  test('découpage des lignes : CR LF et LF, retours à la ligne entre guillemets gardés', () => {
    expect(decouperLignes('a\r\nb\n"c\nd";e\r\n\r\n')).toEqual(['a', 'b', '"c\nd";e']);
  });
});
