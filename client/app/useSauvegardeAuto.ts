// Sauvegarde automatique à l'ouverture de session, et question « Sauvegarder avant de quitter ? » à la fermeture
// de la fenêtre quand des données ont changé depuis la dernière sauvegarde (posée une seule fois).
import { useEffect, useRef, useState } from 'react';
import type { Structure } from '../coeur/structure';
import { EVENEMENT_SAUVEGARDE } from '../comptes/sauvegarde/evenement';
import { typeHote } from '../coeur/hote/detection';

const chargerLancement = () => import('../comptes/sauvegarde/lancement');
/** Relecture de l'état « à sauvegarder » pour la question de fermeture (le gestionnaire doit répondre sans attendre). */
const INTERVALLE_RELECTURE_MS = 60_000;

export function useSauvegardeAuto(sessionOuverte: boolean, structure: Structure | null): { questionOuverte: boolean; fermerQuestion(): void } {
  const [questionOuverte, setQuestion] = useState(false);
  const structureCourante = useRef(structure);
  structureCourante.current = structure;
  const dejaDemande = useRef(false);

  useEffect(() => {
    if (!sessionOuverte || !structureCourante.current) return;
    let vivant = true;
    let aSauvegarder = false;
    const relire = () =>
      chargerLancement()
        .then((m) => m.changementsNonSauvegardes())
        .then(
          (v) => {
            aSauvegarder = v;
          },
          () => undefined,
        );
    const s = structureCourante.current;
    void chargerLancement()
      .then((m) => (vivant ? m.aLOuvertureDeSession(s) : undefined))
      .catch(() => undefined)
      .then(relire);
    const minuterie = setInterval(() => void relire(), INTERVALLE_RELECTURE_MS);
    // Fenêtre de bureau seulement (un onglet se recharge sans question) ; jamais sous pilotage automatique,
    // où la question bloquerait les rechargements commandés.
    const questionPossible = typeHote() === 'bureau' && !navigator.webdriver;
    const avantFermeture = (e: BeforeUnloadEvent) => {
      if (!questionPossible || !aSauvegarder || dejaDemande.current) return;
      dejaDemande.current = true;
      e.preventDefault();
      e.returnValue = 'Sauvegarder avant de quitter ?';
      // Si l'utilisateur reste, la page vit encore : le dialogue de sauvegarde s'ouvre.
      setTimeout(() => vivant && setQuestion(true), 0);
    };
    window.addEventListener('beforeunload', avantFermeture);
    window.addEventListener(EVENEMENT_SAUVEGARDE, relire);
    return () => {
      vivant = false;
      clearInterval(minuterie);
      window.removeEventListener('beforeunload', avantFermeture);
      window.removeEventListener(EVENEMENT_SAUVEGARDE, relire);
    };
  }, [sessionOuverte]);

  return { questionOuverte, fermerQuestion: () => setQuestion(false) };
}
