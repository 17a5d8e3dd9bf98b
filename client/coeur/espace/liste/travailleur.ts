// Travailleur de la liste : garde les textes de recherche et répond aux recherches et aux tris de collation,
// pour que la page reste libre pendant qu'un calcul complet tourne.
import { TextesRecherche, rangsCollation, type DemandeCles, type ReponseCles } from './cles';

const textes = new TextesRecherche();
const portee = self as unknown as { onmessage: ((e: MessageEvent<DemandeCles>) => void) | null; postMessage(m: ReponseCles, t?: Transferable[]): void };

portee.onmessage = (e) => {
  const d = e.data;
  if (d.type === 'vider') textes.vider();
  else if (d.type === 'poser') textes.poser(d.debut, d.textes);
  else if (d.type === 'ecrire') d.emplacements.forEach((x, i) => textes.ecrire(x, d.textes[i]));
  else if (d.type === 'chercher') {
    // Une copie : le masque gardé sert aux recherches suivantes.
    const masque = textes.chercher(d.q).slice();
    portee.postMessage({ numero: d.numero, masque }, [masque.buffer]);
  } else if (d.type === 'rangs') {
    const rangs = rangsCollation(d.valeurs);
    portee.postMessage({ numero: d.numero, rangs }, [rangs.buffer]);
  }
};
