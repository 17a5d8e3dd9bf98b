/** Écran dont le contenu arrive plus tard : son titre seulement. */
export function EcranTitre({ titre }: { titre: string }) {
  return (
    <section className="kaloma-ecran">
      <h2>{titre}</h2>
    </section>
  );
}
