import { useMemo, useState } from 'react';
import type { DefinitionModule } from '../../coeur/catalogue/types';
import { NOMBRE_QUESTIONS, questionsEvaluation, type Question } from './questions';

interface Proprietes {
  module: DefinitionModule;
  annuler(): void;
  /** Note la tentative ; vrai quand elle a été notée (le formulaire se ferme alors). */
  noter(reponses: readonly (number | undefined)[], questions: readonly Question[]): Promise<boolean>;
}

export function FormulaireEvaluation({ module, annuler, noter }: Proprietes) {
  const questions = useMemo(() => questionsEvaluation(module), [module]);
  const [reponses, setReponses] = useState<(number | undefined)[]>(() => questions.map(() => undefined));
  const [enCours, setEnCours] = useState(false);

  return (
    <form
      className="kaloma-card kaloma-formation-evaluation"
      aria-label={`Évaluation vérifiée — ${module.nom}`}
      onSubmit={async (e) => {
        e.preventDefault();
        if (enCours) return;
        setEnCours(true);
        const notee = await noter(reponses, questions);
        setEnCours(false);
        if (notee) setReponses(questions.map(() => undefined));
      }}
    >
      <h3>{`Évaluation vérifiée — ${module.nom} (notée sur 20)`}</h3>
      {questions.map((q, i) => (
        <fieldset key={q.id} className="kaloma-formation-question">
          <legend>{`Question ${i + 1}/${NOMBRE_QUESTIONS} — ${q.enonce}`}</legend>
          {q.options.map((option, j) => (
            <label key={j} className="kaloma-formation-option">
              <input
                type="radio"
                name={`${module.id}-${q.id}`}
                checked={reponses[i] === j}
                onChange={() => setReponses((r) => r.map((v, k) => (k === i ? j : v)))}
              />
              <span>{option}</span>
            </label>
          ))}
        </fieldset>
      ))}
      <div className="kaloma-modal-actions">
        <button type="button" className="kaloma-btn" onClick={annuler}>
          Annuler
        </button>
        <button type="submit" className="kaloma-btn primaire" disabled={enCours}>
          Corriger et noter (/20)
        </button>
      </div>
    </form>
  );
}
