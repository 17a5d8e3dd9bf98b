import { EspaceInterne } from './EspaceInterne';
import type { ProprietesEspace } from './types';
import './espace.css';

/**
 * Espace de travail d'un module. Changer de module ou d'espace (formation), ou rouvrir le même module, remonte l'intérieur :
 * retour à la liste, sélection vide, critères relus dans la mémoire du module.
 */
export function EspaceModule(props: ProprietesEspace) {
  return <EspaceInterne key={`${props.module.id}|${props.modeFormation ? 'form' : 'op'}|${props.entree ?? 0}`} {...props} />;
}
