import { useState } from 'react';
import { createRoot } from 'react-dom/client';
import '../../../documents/style/kaloma.css';
import { module1 } from '../../../coeur/catalogue';
import { calculMontantTotal, calculResteAPayer } from '../../../coeur/catalogue/regles';
import { structureParDefaut } from '../../../coeur/structure/structure';
import { ApercuModule } from '../../../documents/apercu/ApercuModule';
import { titreDocumentEtat } from '../../../documents/pdf/actionsModule';
import { construireDocumentModule, type ContexteDocuments } from '../../../documents/pdf/documentsModule';
import { rendreDocumentA4Base64 } from '../../../documents/pdf/rendu';
import type { Orientation } from '../../../documents/pdf/types';

// Page d'essai : une liste du module 1 dans l'aperçu A4, et une mesure du rendu PDF pour le banc.

const parametres = new URLSearchParams(location.search);
const nombre = Number(parametres.get('n') ?? '17');

function fiches(n: number) {
  return Array.from({ length: n }, (_, i) => {
    const ex = module1.exemples[i % module1.exemples.length];
    const valeurs = { ...ex, quantite: (i % 7) + 1, prix_unitaire: 2500, montant_verse: i % 3 === 0 ? 2500 : 0 };
    return {
      ...valeurs,
      id: `00000000-0000-4000-8000-${String(i).padStart(12, '0')}`,
      code_patiente: `PTME-2026-${String(i + 1).padStart(4, '0')}`,
      identifiant_anonymise: i === 0 ? 'Patiente <A&B> "Zoé" Ngoma' : ex.identifiant_anonymise,
      montant_total: calculMontantTotal(valeurs),
      reste_a_payer: calculResteAPayer(valeurs),
    };
  });
}

const contexte: ContexteDocuments = {
  module: module1,
  structure: { ...structureParDefaut(), nomOrganisme: 'CSI Maternité Makélékélé', niveaux: ['District sanitaire de Makélékélé'] },
  devise: 'FCFA',
};

function Banc() {
  const [orientation, setOrientation] = useState<Orientation>((parametres.get('o') as Orientation) ?? 'landscape');
  const [ouvert, setOuvert] = useState(true);
  const [message, setMessage] = useState('');
  const liste = fiches(nombre);
  return (
    <main>
      <p role="status" data-testid="message">
        {message}
      </p>
      <button type="button" className="kaloma-btn" onClick={() => setOuvert(true)}>
        Aperçu
      </button>
      {ouvert && (
        <ApercuModule
          contexte={contexte}
          fiches={liste}
          titre={titreDocumentEtat(module1)}
          typeDocument="liste"
          orientation={orientation}
          onChangerOrientation={setOrientation}
          onMessage={setMessage}
          onFermer={() => setOuvert(false)}
        />
      )}
    </main>
  );
}

/** Mesure pour le banc : construction + rendu d'une liste de n fiches, en millisecondes. */
async function mesurerListe(n: number, o: Orientation): Promise<{ ms: number; octets: number }> {
  const debut = performance.now();
  const doc = construireDocumentModule(contexte, fiches(n), titreDocumentEtat(module1), o, 'liste');
  const base64 = await rendreDocumentA4Base64(doc);
  return { ms: performance.now() - debut, octets: Math.round((base64.length * 3) / 4) };
}

Object.assign(window, { kalomaBanc: { mesurerListe } });
const racine = document.getElementById('root');
if (racine) createRoot(racine).render(<Banc />);
