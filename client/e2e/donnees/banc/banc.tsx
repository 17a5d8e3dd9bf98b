import { useState } from 'react';
import { createRoot } from 'react-dom/client';
import '../../../documents/style/kaloma.css';
import { ChampDate } from '../../../coeur/champs/ChampDate';
import { construireEntree, texteEntree } from '../../../coeur/stockage/chaine';
import { sha256Logiciel } from '../../../coeur/stockage/sha256';
import * as stockage from '../../../coeur/stockage';

// Expose l'API du stockage à Playwright (page de test seulement) et affiche un champ date.

const banc = { stockage, construireEntree, texteEntree, sha256Logiciel };
export type Banc = typeof banc;
(window as unknown as { kalomaBanc: Banc }).kalomaBanc = banc;

function Formulaire() {
  const [valeur, setValeur] = useState('20/11/2026');
  return (
    <main style={{ padding: 24, maxWidth: 420 }}>
      <div className="kaloma-champ">
        <label className="kaloma-label" htmlFor="date_inclusion">
          Date d'inclusion *
        </label>
        <ChampDate id="date_inclusion" libelle="Date d'inclusion" obligatoire valeur={valeur} onChange={setValeur} />
      </div>
      <p>
        Valeur : <output id="valeur">{valeur}</output>
      </p>
    </main>
  );
}

await stockage.ouvrirBase();
createRoot(document.getElementById('root')!).render(<Formulaire />);
document.body.dataset.pret = '1';
