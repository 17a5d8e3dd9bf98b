import { describe, expect, test } from 'vitest';
import { module1, module2, module4 } from '../../catalogue';
import { decouperLigneCsv } from '../../champs';
import { construireCsv, messageExport, nomFichierCsv } from './export';
import { analyserCsv, decoderCsv, decouperLignes, MESSAGE_CSV_ILLISIBLE, MESSAGE_CSV_VIDE, type ApercuImport } from './import';
import { csvProblemes, nomFichierProblemes, texteProbleme } from './problemes';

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

function apercu(texte: string, module = module1, existants?: ReadonlySet<string>): ApercuImport {
  const r = analyserCsv(texte, module, existants);
  if (!r.ok) throw new Error(r.message);
  return r;
}
const problemes = (r: ApercuImport) => r.problemes.map(texteProbleme);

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
    lignes.slice(1).forEach(({ texte }, i) => {
      const cellule = decouperLigneCsv(texte)[3];
      expect(cellule, dangereux[i]).toMatch(/^'/);
      // Les nombres restent des nombres lisibles par le tableur.
      expect(decouperLigneCsv(texte).slice(6, 8)).toEqual(['-3', '2500.5']);
    });
    const r = apercu(csv);
    expect(r.lignes.map((l) => l.valeurs.identifiant_anonymise)).toEqual(dangereux);
    expect(r.lignes.map((l) => l.valeurs.observations)).toEqual(dangereux);
    // Un texte ordinaire qui commence par une apostrophe n'est pas touché.
    expect(construireCsv(module1.champs, [fiche(9, { observations: "'ok" })]).endsWith(";'ok")).toBe(true);
  });

  test('nom de fichier et message', () => {
    expect(nomFichierCsv('module3', new Date(2026, 0, 5))).toBe('module3-05-01-2026.csv');
    expect(nomFichierProblemes('module3', new Date(2026, 0, 5))).toBe('module3-problemes-import-05-01-2026.csv');
    expect(messageExport(2, { ok: true, message: 'Fichier « x » téléchargé.' })).toBe('2 ligne(s) CSV exportée(s). Fichier « x » téléchargé.');
    expect(messageExport(2, { ok: false, message: 'Échec du téléchargement : x' })).toBe('Échec du téléchargement : x');
  });
});

describe('aperçu de l’import CSV', () => {
  test('aller-retour : un export réimporté redonne les mêmes valeurs de champs, sans problème', () => {
    const fiches = [fiche(1), fiche(2, { observations: '', quantite: 0, montant_total: 0, reste_a_payer: 0, statut: 'Transférée' })];
    const r = apercu(construireCsv(module1.champs, fiches));
    expect(r.problemes).toEqual([]);
    expect(r.lignes.map((l) => [l.numero, l.aProbleme])).toEqual([[2, false], [3, false]]);
    r.lignes.forEach(({ valeurs }, i) => {
      for (const c of module1.champs) expect(valeurs[c.cle], c.cle).toEqual(fiches[i][c.cle as keyof ReturnType<typeof fiche>]);
      expect(valeurs.est_exemple).toBe(false);
    });
  });

  test('en-têtes par clé ou libellé, « , » ; aucune valeur inventée, une colonne obligatoire absente signalée une fois', () => {
    const texte = 'Quantite,PRIX_UNITAIRE,Centre de santé / Maternité,Colonne inconnue,Statut cohorte\n' +
      '3,2 500,CSI Talangaï,x,Suivi prénatal actif\n' +
      '4,"1,5",CSI Poto-Poto,y,Transférée\n';
    const r = apercu(texte);
    const [a, b] = r.lignes.map((l) => l.valeurs);
    expect(a).toMatchObject({ quantite: 3, prix_unitaire: 2500, montant_total: 7500, reste_a_payer: 7500, centre_suivi: 'CSI Talangaï' });
    expect(b).toMatchObject({ quantite: 4, prix_unitaire: 1.5, montant_total: 6 });
    // Ni code, ni date du jour, ni stade proposés à l'import.
    for (const cle of ['code_patiente', 'date_inclusion', 'terme_prevu', 'stade_clinique']) expect(a, cle).not.toHaveProperty(cle);
    expect(a).not.toHaveProperty('Colonne inconnue');
    expect(problemes(r)).toEqual(
      ['N° cohorte PTME', "Date d'inclusion", 'Terme prévu (DPA)', 'Initiales / Code confidentiel', 'Stade clinique OMS', 'Subvention couverte'].map(
        (l) => `Ligne 1 : colonne « ${l} » absente : champ obligatoire vide sur toutes les lignes.`,
      ),
    );
    expect(r.lignes.every((l) => l.aProbleme)).toBe(true);
  });

  // Une dispensation complète ; chaque cas remplace une case et attend exactement ses problèmes.
  const CLES2 = ['code_dispensation', 'date_dispensation', 'prochain_rdv_arv', 'dossier_patiente', 'protocole_arv', 'charge_virale_resultat', 'quantite', 'prix_unitaire', 'montant_verse', 'statut'];
  const BASE2: Record<string, string> = {
    code_dispensation: 'ARV-1',
    date_dispensation: '01/11/2026',
    prochain_rdv_arv: '01/12/2026',
    dossier_patiente: 'PTME-2026-001',
    protocole_arv: 'TLD (TDF + 3TC + DTG)',
    charge_virale_resultat: 'En attente laboratoire',
    quantite: '30',
    prix_unitaire: '0',
    montant_verse: '0',
    statut: 'Observance moyenne',
  };
  const donnees2 = (cas: Record<string, string>) => CLES2.map((c) => cas[c] ?? BASE2[c]).join(';');
  const ligne2 = (cas: Record<string, string>) => [CLES2.join(';'), donnees2(cas)].join('\n');

  test.each<[string, Record<string, string>, string[], Record<string, unknown>]>([
    ['date impossible', { date_dispensation: '31/02/2026' }, ['« Date remise ARV » : date illisible « 31/02/2026 » (JJ/MM/AAAA attendu).'], { date_dispensation: '' }],
    ['date à l’américaine', { prochain_rdv_arv: '12/25/2026' }, ['« Prochain renouvellement » : date illisible « 12/25/2026 » (JJ/MM/AAAA attendu).'], { prochain_rdv_arv: '' }],
    ['date ISO d’un tableur', { date_dispensation: '2026-11-20' }, [], { date_dispensation: '20/11/2026' }],
    ['fraction dans un entier', { quantite: '2,5' }, ['Le champ « Jours de traitement » attend un nombre entier (sans virgule) : « 2,5 ».'], { quantite: '', montant_total: 0 }],
    ['nombre illisible', { montant_verse: 'gratuit' }, ['« Payé (0) » : nombre illisible « gratuit ».'], { montant_verse: '' }],
    ['nombre négatif', { quantite: '-3' }, ['Le champ « Jours de traitement » ne peut pas être négatif.'], { quantite: '' }],
    ['montant avec espaces et virgule', { prix_unitaire: '1 500,50' }, [], { prix_unitaire: 1500.5, montant_total: 45015 }],
    ['choix hors liste', { charge_virale_resultat: 'Indetectable' }, ['« Résultat charge virale » : « Indetectable » n\'est pas un choix de la liste.'], { charge_virale_resultat: '' }],
    ['choix tapé sans accents ni majuscules', { charge_virale_resultat: 'indetectable (< 50 COPIES/ml)' }, [], { charge_virale_resultat: 'Indétectable (< 50 copies/mL)' }],
    ['nouveau choix de charge virale', { charge_virale_resultat: 'Pas de prélèvement à cette visite' }, [], { charge_virale_resultat: 'Pas de prélèvement à cette visite' }],
    ['case obligatoire vide', { protocole_arv: '' }, ['Le champ « Schéma thérapeutique » est obligatoire (case vide).'], { protocole_arv: '' }],
    ['deux problèmes sur une ligne', { dossier_patiente: ' ', statut: 'Bonne' }, ['« Observance ARV » : « Bonne » n\'est pas un choix de la liste.', 'Le champ « N° cohorte patiente » est obligatoire (case vide).'], { statut: '' }],
  ])('%s', (_cas, cas, attendus, valeurs) => {
    const r = apercu(ligne2(cas), module2);
    expect(problemes(r)).toEqual(attendus.map((p) => `Ligne 2 : ${p}`));
    expect(r.lignes[0].aProbleme).toBe(attendus.length > 0);
    expect(r.lignes[0].valeurs).toMatchObject(valeurs);
  });

  test('examen PCR : une date de résultat n’est exigée qu’une fois un résultat choisi ; tiret long tapé « - »', () => {
    const texte = [
      'code_examen;date_prelevement;date_resultat;identifiant_nourrisson;type_test_pcr;cotrimoxazole_actif;quantite;prix_unitaire;montant_verse;statut',
      'DBS-1;10/11/2026;;Enfant A;PCR 1 précoce (6 semaines);Non applicable;6;0;0;En attente résultat labo',
      'DBS-2;10/11/2026;;Enfant B;PCR 1 précoce (6 semaines);Non applicable;6;0;0;Negatif - Non infecte',
      'DBS-3;10/11/2026;24/11/2026;Enfant C;PCR 1 precoce (6 semaines);Oui - Debutee des 6 semaines;6;0;0;Negatif - Non infecte',
    ].join('\r\n');
    const r = apercu(texte, module4);
    expect(problemes(r)).toEqual(['Ligne 3 : Le champ « Date rendu résultat » est obligatoire (case vide).']);
    expect(r.lignes.map((l) => l.valeurs.statut)).toEqual(['En attente résultat labo', 'Négatif — Non infecté', 'Négatif — Non infecté']);
    expect(r.lignes[2].valeurs.cotrimoxazole_actif).toBe('Oui — Débutée dès 6 semaines');
  });

  test('codes en double dans le fichier ou déjà enregistrés ; lignes numérotées comme dans le tableur', () => {
    const texte = [
      CLES2.join(';'),
      donnees2({ code_dispensation: 'ARV-1' }),
      '',
      donnees2({ code_dispensation: 'ARV-2', dossier_patiente: '"PTME\nsur deux lignes"' }),
      donnees2({ code_dispensation: ' arv-1 ' }),
      donnees2({ code_dispensation: 'ARV-9' }),
    ].join('\r\n');
    const r = apercu(texte, module2, new Set(['arv-9']));
    // La ligne vide compte ; la cellule sur deux lignes reste une seule ligne du tableur.
    expect(r.lignes.map((l) => [l.numero, l.aProbleme])).toEqual([[2, false], [4, false], [5, true], [6, true]]);
    expect(problemes(r)).toEqual([
      'Ligne 5 : « N° dispensation » « arv-1 » en double dans le fichier (déjà ligne 2).',
      'Ligne 6 : « N° dispensation » « ARV-9 » existe déjà dans ce module.',
    ]);
    expect(r.lignes[1].valeurs.dossier_patiente).toBe('PTME\nsur deux lignes');
  });

  test('liste des problèmes en CSV : même format que l’export, textes neutralisés', () => {
    const r = apercu(ligne2({ quantite: '2,5', dossier_patiente: '=1+1', montant_verse: '@x' }), module2);
    const csv = csvProblemes(r.problemes);
    expect(csv.split('\r\n')).toEqual([
      '\uFEFFLigne;Champ;Valeur lue;Problème',
      '2;Jours de traitement;2,5;Le champ « Jours de traitement » attend un nombre entier (sans virgule) : « 2,5 ».',
      "2;Payé (0);'@x;« Payé (0) » : nombre illisible « @x ».",
    ]);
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

  test('encodage : UTF-8 avec ou sans BOM, Windows-1252 d’un tableur, UTF-16 annoncé', () => {
    const attendu = 'centre_suivi;montant\nMaternité Œuvre 5 €';
    expect(decoderCsv(new TextEncoder().encode('\uFEFF' + attendu))).toBe(attendu);
    expect(decoderCsv(new TextEncoder().encode(attendu))).toBe(attendu);
    const cp1252 = [...'centre_suivi;montant\nMaternit'].map((c) => c.charCodeAt(0));
    expect(decoderCsv(new Uint8Array([...cp1252, 0xe9, 0x20, 0x8c, ...[...'uvre 5 '].map((c) => c.charCodeAt(0)), 0x80]))).toBe(attendu);
    const utf16 = new Uint8Array([0xff, 0xfe, ...[...attendu].flatMap((c) => [c.charCodeAt(0) & 0xff, c.charCodeAt(0) >> 8])]);
    expect(decoderCsv(utf16)).toBe(attendu);
  });

  test('10 000 lignes et une cellule de 5 Mo se lisent sans perte', () => {
    const grosse = 'x'.repeat(5 * 1024 * 1024);
    const lignes = ['code_dispensation;observations'];
    for (let i = 0; i < 10_000; i++) lignes.push(`C-${i};${i === 5000 ? grosse : 'ok'}`);
    const r = apercu(lignes.join('\r\n'), module2);
    expect(r.lignes).toHaveLength(10_000);
    expect(r.lignes[5000].valeurs.observations).toHaveLength(grosse.length);
    expect(r.lignes[9999].valeurs.code_dispensation).toBe('C-9999');
  }, 60_000);

  test('découpage des lignes : CR LF et LF, retours à la ligne entre guillemets gardés, lignes vides comptées', () => {
    expect(decouperLignes('a\r\nb\n"c\nd";e\r\n\r\nf')).toEqual([
      { numero: 1, texte: 'a' },
      { numero: 2, texte: 'b' },
      { numero: 3, texte: '"c\nd";e' },
      { numero: 5, texte: 'f' },
    ]);
  });
});
