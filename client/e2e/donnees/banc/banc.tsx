import { useState } from 'react';
import { createRoot } from 'react-dom/client';
import '../../../documents/style/kaloma.css';
import { ChampDate } from '../../../coeur/champs/ChampDate';
import { construireEntree, texteEntree } from '../../../coeur/stockage/chaine';
import { sha256Logiciel } from '../../../coeur/stockage/sha256';
import * as stockage from '../../../coeur/stockage';
import { EspaceModule } from '../../../coeur/espace/EspaceModule';
import { module1 } from '../../../coeur/catalogue';
import { structureParDefaut } from '../../../coeur/structure';
import * as reference from '../../../coeur/espace/liste/listeVisible';
import { IndexRecherche } from '../../../coeur/espace/liste/recherche';
import { reglagesListe } from '../../../coeur/espace/liste/moteur';

// Expose l'API du stockage à Playwright (page de test seulement) et affiche un champ date, ou la liste d'un module.

const banc = { stockage, construireEntree, texteEntree, sha256Logiciel, reference, IndexRecherche };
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

// `?liste` : la liste du premier module, telle que l'application la monte (propriétaire, espace opérationnel).
function Liste() {
  const rien = () => undefined;
  return (
    <EspaceModule
      module={module1}
      identifiant="awa"
      role="proprietaire"
      devise="XAF"
      structure={structureParDefaut()}
      modeFormation={false}
      surFormulaireModifie={rien}
      surSousVue={rien}
      surPratiquer={rien}
      surDonneesModifiees={rien}
    />
  );
}

// `?travailleur` : même une petite liste garde ses textes de recherche dans le travailleur.
if (new URLSearchParams(location.search).has('travailleur')) reglagesListe.fichesDansLaPage = -1;
await stockage.ouvrirBase();
createRoot(document.getElementById('root')!).render(new URLSearchParams(location.search).has('liste') ? <Liste /> : <Formulaire />);
document.body.dataset.pret = '1';
