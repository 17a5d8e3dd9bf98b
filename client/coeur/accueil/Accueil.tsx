import { useEffect, useState } from 'react';
import { catalogue } from '../catalogue';
import { paysParCode } from '../structure';
import { libelleRole } from '../droits/roles';
import { Icone } from '../icones/Icone';
import type { ProprietesAccueil } from '../socle/contratsEcrans';
import { LigneMessage } from '../socle/LigneMessage';
import { texteErreur } from '../espace/donnees/ecriture';
import { compterRelancesDuJour } from '../suivi/compterRelances';
import './accueil.css';

/** Tableau de bord : organisme et session, exemples au premier démarrage, totaux, accès aux cinq modules. */
export function Accueil(p: ProprietesAccueil) {
  const { structure, compte, comptages } = p;
  const [enCours, setEnCours] = useState(false);
  const [message, setMessage] = useState('');
  const total = catalogue.reduce((s, m) => s + (comptages[m.id] ?? 0), 0);
  const pays = paysParCode(structure.paysCode).nom;
  const nom = compte?.nom_complet || compte?.identifiant || '';
  const role = libelleRole(compte?.role);
  const exemplesPossibles = total === 0 && !p.modeCollaborateur && p.permissions.peutEcrire;
  const relances = useRelancesDuJour(comptages, p.tablesCollaborateur);

  const chargerExemples = async () => {
    setEnCours(true);
    try {
      const { genererExemples } = await import('../stockage');
      await genererExemples(compte?.identifiant ?? 'proprietaire');
      setMessage('');
    } catch (e) {
      setMessage(texteErreur(e));
    } finally {
      setEnCours(false);
      p.recompter();
    }
  };

  return (
    <section className="kaloma-accueil">
      <div className="kaloma-accueil-entete">
        <div className="kaloma-accueil-titre">
          <h2>{`Tableau de bord — ${structure.nomOrganisme}`}</h2>
          <p className="kaloma-muted kaloma-hide-phone kaloma-accueil-session">
            {pays} · {structure.devise} · Session : <strong>{nom}</strong> ({role})
          </p>
          <div className="kaloma-phone-only kaloma-accueil-puces">
            <span className="kaloma-puce">{`${pays} · ${structure.devise}`}</span>
            <span className="kaloma-puce">{`${nom} (${role})`}</span>
          </div>
        </div>
        <div className="kaloma-accueil-boutons">
          {exemplesPossibles && (
            <button type="button" className="kaloma-btn primaire" disabled={enCours} onClick={() => void chargerExemples()}>
              Charger des exemples (5 modules)
            </button>
          )}
          <button type="button" className="kaloma-btn" onClick={() => p.allerA('aide')}>
            <Icone nom="aide" taille={18} /> Guide interactif
          </button>
        </div>
      </div>
      {p.rappelSauvegarde}
      {message && <LigneMessage message={message} fermer={() => setMessage('')} nomFermer="Fermer le message" />}
      <div className="kaloma-accueil-grille">
        <div className="kaloma-card kaloma-indicateur">
          <span className="kaloma-indicateur-libelle">Total enregistrements</span>
          <strong className="kaloma-indicateur-valeur">{total}</strong>
        </div>
        <div className="kaloma-card kaloma-indicateur">
          <span className="kaloma-indicateur-libelle">Modules intégrés</span>
          <strong className="kaloma-indicateur-valeur">{catalogue.length}</strong>
        </div>
        <button type="button" className="kaloma-card kaloma-indicateur kaloma-accueil-relances" onClick={() => p.allerA('relances')}>
          <span className="kaloma-indicateur-libelle">
            <Icone nom="cloche" taille={18} /> Relances du jour
          </span>
          <strong className="kaloma-indicateur-valeur">{relances ?? '…'}</strong>
          <span className="kaloma-muted">Ouvrir la liste</span>
        </button>
        {p.modeCollaborateur && (
          <div className="kaloma-card kaloma-indicateur">
            <span className="kaloma-indicateur-libelle">Mode collaborateur</span>
            <strong className="kaloma-indicateur-valeur">{p.collaborateurEnLigne ? 'Wi-Fi synchronisé' : 'Hors ligne'}</strong>
          </div>
        )}
      </div>
      <h3 className="kaloma-accueil-sous-titre">Accès rapide aux cinq modules</h3>
      <div className="kaloma-accueil-grille">
        {catalogue.map((m) => (
          <button key={m.id} type="button" className="kaloma-btn kaloma-acces-module" title={m.nom} onClick={() => p.ouvrirModule(m.id)}>
            <Icone nom={m.icone} taille={22} />
            <span className="kaloma-acces-nom">
              <span className="kaloma-hide-phone">{m.nom}</span>
              <span className="kaloma-phone-only">{m.nomCourt}</span>
            </span>
            <span className="kaloma-badge gris" aria-label={`${comptages[m.id] ?? 0} enregistrement(s)`}>
              {comptages[m.id] ?? 0}
            </span>
          </button>
        ))}
      </div>
    </section>
  );
}

/** Nombre de relances du jour, recalculé quand les comptages changent (retour au tableau de bord, saisie). */
function useRelancesDuJour(comptages: Readonly<Record<string, number>>, recues: ProprietesAccueil['tablesCollaborateur']): number | null {
  const [nombre, setNombre] = useState<number | null>(null);
  useEffect(() => {
    let vivant = true;
    compterRelancesDuJour(recues).then(
      (n) => vivant && setNombre(n),
      () => vivant && setNombre(null),
    );
    return () => {
      vivant = false;
    };
  }, [comptages, recues]);
  return nombre;
}
