// File d'attente : chaque tâche commence quand la précédente est finie, réussie ou non.

export type FileSequentielle = <T>(tache: () => Promise<T>) => Promise<T>;

export function creerSequentiel(): FileSequentielle {
  let derniere: Promise<void> = Promise.resolve();
  return <T>(tache: () => Promise<T>): Promise<T> => {
    const resultat = derniere.then(tache);
    derniere = resultat.then(
      () => undefined,
      () => undefined,
    );
    return resultat;
  };
}
