// Sauvegarde automatique à l'ouverture de session, et question « Sauvegarder avant de quitter ? » à la fermeture
// de la fenêtre quand des données ont changé depuis la dernière sauvegarde (posée une seule fois).
import { useEffect, useRef, useState } from 'react';
import type { Structure } from '../coeur/structure';
import { typeHote } from '../coeur/hote/detection';

const chargerLancement = () => import('../comptes/sauvegarde/lancement');

export function useSauvegardeAuto(sessionOuverte: boolean, structure: Structure | null): { questionOuverte: boolean; fermerQuestion(): void } {
  const [questionOuverte, setQuestion] = useState(false);
  const structureCourante = useRef(structure);
  structureCourante.current = structure;
  const dejaDemande = useRef(false);

  useEffect(() => {
    if (!sessionOuverte || !structureCourante.current) return;
    let vivant = true;
    // Tant que la base n'a pas répondu, on suppose des changements : mieux vaut une question de trop qu'une perte.
    let aSauvegarder = true;
    let arreterSuivi: () => void = () => undefined;
    const s = structureCourante.current;
    void chargerLancement()
      .then(async (m) => {
        if (!vivant) return;
        // Suivi immédiat : une fiche enregistrée juste avant la fermeture compte déjà.
        arreterSuivi = m.suivreChangementsNonSauvegardes((v) => {
          aSauvegarder = v;
        });
        await m.aLOuvertureDeSession(s);
      })
      .catch(() => undefined);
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
    return () => {
      vivant = false;
      arreterSuivi();
      window.removeEventListener('beforeunload', avantFermeture);
    };
  }, [sessionOuverte]);

  return { questionOuverte, fermerQuestion: () => setQuestion(false) };
}
