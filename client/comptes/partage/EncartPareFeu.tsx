// Pare-feu de Windows dans le panneau du partage : ce qui empêche les téléphones de joindre ce PC, et
// l'autorisation en un clic consenti (Windows demande l'accord d'un administrateur).
import { useCallback, useEffect, useId, useState } from 'react';
import { autoriserPareFeu, lireEtatPareFeu, type EtatPareFeu } from '../../coeur/hote/pareFeu';

export const BOUTON_PARE_FEU = 'Autoriser KALOMA PTME dans le pare-feu';

const NOM_PROFIL: Record<EtatPareFeu['profil'], string> = {
  prive: 'Ce réseau est classé « Privé » par Windows.',
  public: 'Ce réseau est classé « Public » par Windows : le pare-feu y bloque par défaut les connexions entrantes.',
  domaine: "Ce réseau est classé « Domaine » (réseau d'entreprise) par Windows.",
  inconnu: "Windows n'a pas pu dire comment ce réseau est classé.",
};

/** Texte de l'état, en français : ce que voient les téléphones et pourquoi. */
export function explicationPareFeu(etat: EtatPareFeu): string[] {
  if (etat.autorise === true) return [NOM_PROFIL[etat.profil], 'Le pare-feu de Windows laisse les téléphones de ce réseau joindre KALOMA PTME.'];
  if (etat.autorise === 'inconnu') {
    return [
      "L'état du pare-feu de Windows n'a pas pu être lu sur ce poste (ancienne version de Windows, stratégie de l'organisation ou environnement particulier).",
      NOM_PROFIL[etat.profil],
      `Si les téléphones n'arrivent pas à se connecter (la page ne s'ouvre pas, l'attente se prolonge), utilisez « ${BOUTON_PARE_FEU} ».`,
    ];
  }
  return [
    NOM_PROFIL[etat.profil],
    etat.regle_bloquante
      ? "Une règle du pare-feu bloque KALOMA PTME : Windows la crée quand sa question d'autorisation est refusée ou ne peut pas être posée (compte sans droits d'administrateur)."
      : "Aucune règle du pare-feu n'autorise KALOMA PTME sur ce réseau.",
    `Les téléphones ne pourront pas joindre ce PC tant que KALOMA PTME n'est pas autorisé : « ${BOUTON_PARE_FEU} » le fait en une fois, avec l'accord d'un administrateur de ce PC.`,
  ];
}

export interface ProprietesEncartPareFeu {
  port: number;
  /** Change à chaque bascule du partage : l'état est relu. */
  relecture: unknown;
  surMessage(message: string): void;
}

export function EncartPareFeu({ port, relecture, surMessage }: ProprietesEncartPareFeu) {
  const [etat, setEtat] = useState<EtatPareFeu | null>(null);
  const [publics, setPublics] = useState(false);
  const [occupe, setOccupe] = useState(false);
  const idPublics = useId();

  const relire = useCallback(async () => setEtat(await lireEtatPareFeu(port)), [port]);
  useEffect(() => {
    void relire();
  }, [relire, relecture]);

  // Hors Windows (ou sans hôte de bureau), rien à dire.
  if (!etat) return null;

  const autoriser = async () => {
    setOccupe(true);
    try {
      const r = await autoriserPareFeu(port, publics);
      if (!r.ok) {
        surMessage(`Pare-feu inchangé : ${r.message}`);
        return;
      }
      const relu = r.etat ?? (await lireEtatPareFeu(port));
      setEtat(relu);
      const reseaux = publics ? 'les réseaux privés et publics' : 'les réseaux privés';
      if (!relu || relu.autorise === 'inconnu') surMessage(`Règle du pare-feu ajoutée pour ${reseaux} (port ${port}). Windows ne permet pas de relire son état sur ce poste.`);
      else if (relu.autorise) surMessage(`Pare-feu : KALOMA PTME est autorisé sur ${reseaux} (port ${port}).`);
      else surMessage(`Règle ajoutée pour ${reseaux}, mais le pare-feu bloque encore ce réseau (${NOM_PROFIL[relu.profil]}) Cochez les réseaux publics si ce réseau est public, ou demandez à l'administrateur du poste.`);
    } finally {
      setOccupe(false);
    }
  };

  return (
    <div className="kaloma-equipe-pare-feu" role="group" aria-label="Pare-feu de Windows">
      <h4>Pare-feu de Windows</h4>
      {explicationPareFeu(etat).map((ligne) => (
        <p key={ligne} className={etat.autorise === true ? 'kaloma-muted' : undefined}>
          {ligne}
        </p>
      ))}
      {etat.autorise !== true && (
        <>
          <p className="kaloma-muted">
            {`La règle n'ouvre que le port du partage (${port}, TCP) et seulement pour KALOMA PTME ; chaque collaborateur garde son identifiant et son PIN.`}
          </p>
          <div className="kaloma-equipe-pare-feu-choix">
            <input id={idPublics} type="checkbox" checked={publics} onChange={(e) => setPublics(e.target.checked)} />
            <label htmlFor={idPublics}>Autoriser aussi sur les réseaux publics</label>
          </div>
          {publics && (
            <p role="note">
              Déconseillé : sur un réseau public (café, hôtel, point d&apos;accès d&apos;un téléphone), tout appareil de ce réseau pourrait joindre ce PC.
              Ne cochez que si le réseau de l&apos;équipe est classé « Public » et que vous ne pouvez pas le passer en « Privé ».
            </p>
          )}
          <button type="button" className="kaloma-btn primaire" disabled={occupe} onClick={() => void autoriser()}>
            {BOUTON_PARE_FEU}
          </button>
        </>
      )}
    </div>
  );
}
