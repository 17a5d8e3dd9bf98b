import { useState } from 'react';
import { catalogue, type DefinitionModule } from '../../coeur/catalogue';
import { APP } from '../../coeur/socle/constantes';
import type { ProprietesEcranSecondaire } from '../../coeur/socle/contratsEcrans';
import { Icone } from '../../coeur/icones/Icone';
import { champsObligatoiresAide, documentAide } from './contenuAide';
import './ecrans.css';

function Etape({ numero, children }: { numero: number; children: React.ReactNode }) {
  return (
    <li className="kaloma-card kaloma-aide-etape">
      <span className="kaloma-aide-numero" aria-hidden="true">
        {numero}
      </span>
      <div>{children}</div>
    </li>
  );
}

function PriseEnMain() {
  return (
    <ol className="kaloma-aide-etapes">
      <Etape numero={1}>
        <h3>Travail 100 % hors ligne et données locales</h3>
        <p>Toutes vos données sont enregistrées directement sur votre appareil. Aucune connexion Internet n'est requise pour saisir, rechercher, filtrer, imprimer ou exporter vos documents PDF et CSV.</p>
      </Etape>
      <Etape numero={2}>
        <h3>Sauvegardes chiffrées et sécurité</h3>
        <p>
          Dans <strong>Paramètres</strong>, exportez régulièrement une sauvegarde chiffrée AES-256-GCM protégée par votre phrase secrète. Verrouillez votre session en un clic avec le bouton cadenas dans la barre supérieure.
        </p>
      </Etape>
    </ol>
  );
}

function AideModule({ module, ouvrir }: { module: DefinitionModule; ouvrir(): void }) {
  return (
    <div className="kaloma-aide-module">
      <h3>{`Module : ${module.nom}`}</h3>
      <p>
        Objet géré : <strong>{module.objetCentral}</strong> · Document associé : <strong>{documentAide(module)}</strong>.
      </p>
      <ol className="kaloma-aide-etapes">
        <Etape numero={1}>
          <p>
            Touchez le bouton carré <strong>« + »</strong> en haut à droite de la liste pour ouvrir le formulaire de création.
          </p>
        </Etape>
        <Etape numero={2}>
          <p>
            Renseignez les champs obligatoires : <strong>{champsObligatoiresAide(module)}</strong>.
          </p>
        </Etape>
        <Etape numero={3}>
          <p>
            Cliquez sur <strong>Ouvrir</strong> sur n'importe quelle ligne pour consulter la fiche complète, modifier, partager sur WhatsApp, afficher l'<strong>Aperçu A4</strong>, <strong>Imprimer</strong> ou <strong>Exporter en PDF</strong>.
          </p>
        </Etape>
        <Etape numero={4}>
          <p>
            Utilisez <strong>Fiche vierge</strong> pour imprimer un relevé papier à remplir sur le terrain puis reporter sans doublon, ou <strong>CSV</strong> pour exporter / importer vos tableaux.
          </p>
        </Etape>
      </ol>
      <button type="button" className="kaloma-btn primaire kaloma-btn-long" onClick={ouvrir}>
        <Icone nom={module.icone} taille={18} />
        <span>{`Ouvrir ${module.nom}`}</span>
      </button>
    </div>
  );
}

/** Aide hors ligne : prise en main puis un onglet par module. */
export function EcranAide({ allerA, ouvrirModule }: ProprietesEcranSecondaire) {
  const [onglet, setOnglet] = useState<string>('prise-en-main');
  const module = catalogue.find((m) => m.id === onglet);
  return (
    <section className="kaloma-ecran">
      <div className="kaloma-ecran-tete">
        <div>
          <h2>{`Aide interactive hors ligne — ${APP.nom}`}</h2>
          <p className="kaloma-muted kaloma-sans-marge">Guide pas-à-pas disponible sans Internet</p>
        </div>
        <button type="button" className="kaloma-btn primaire" onClick={() => allerA('formation')}>
          <Icone nom="formation" taille={18} />
          Ouvrir la Formation
        </button>
      </div>
      <div className="kaloma-onglets" role="tablist" aria-label="Rubriques de l'aide">
        <button type="button" role="tab" aria-selected={onglet === 'prise-en-main'} className={`kaloma-btn${onglet === 'prise-en-main' ? ' primaire' : ''}`} onClick={() => setOnglet('prise-en-main')}>
          Prise en main
        </button>
        {catalogue.map((m) => (
          <button key={m.id} type="button" role="tab" aria-selected={onglet === m.id} className={`kaloma-btn${onglet === m.id ? ' primaire' : ''}`} onClick={() => setOnglet(m.id)}>
            <Icone nom={m.icone} taille={16} />
            {m.nomCourt || m.nom}
          </button>
        ))}
      </div>
      <div role="tabpanel">{module ? <AideModule module={module} ouvrir={() => ouvrirModule(module.id)} /> : <PriseEnMain />}</div>
    </section>
  );
}
