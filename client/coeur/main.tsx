import { createRoot } from 'react-dom/client';
import { App } from './app/App';

const racine = document.getElementById('root');
if (racine) createRoot(racine).render(<App />);
