import { createRoot } from 'react-dom/client';
import { App } from './App';
import { MESSAGE_FENETRE_SANS_JETON, fenetreSansJeton } from '../coeur/hote';

const racine = document.getElementById('root');
// Une page de la fenêtre de bureau sans jeton (second onglet, favori) ne montre que le chemin à suivre.
if (racine && fenetreSansJeton()) {
  createRoot(racine).render(
    <main className="kaloma-fenetre-sans-jeton">
      <h1>KALOMA PTME</h1>
      <p role="alert">{MESSAGE_FENETRE_SANS_JETON}</p>
    </main>,
  );
} else if (racine) {
  createRoot(racine).render(<App />);
}
