import type { ReactNode } from 'react';

/** Une carte de l'écran des paramètres, repérable par son ancre. */
export function CarteParametres({ id, titre, children }: { id: string; titre?: string; children: ReactNode }) {
  return (
    <section id={id} className="kaloma-card kaloma-parametres-carte" aria-labelledby={titre ? `${id}-titre` : undefined}>
      {titre && <h3 id={`${id}-titre`}>{titre}</h3>}
      {children}
    </section>
  );
}
