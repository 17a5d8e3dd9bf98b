import { createRoot } from 'react-dom/client';
import '../documents/style/kaloma.css';

// Point d'entrée provisoire : l'interface complète arrive avec le shell.
function Chargement() {
  return <p>Chargement de KALOMA PTME...</p>;
}

const racine = document.getElementById('root');
if (racine) createRoot(racine).render(<Chargement />);
