import { Icone } from '../coeur/icones/Icone';

export interface ProprietesEntree {
  icone: string;
  libelle: string;
  actif?: boolean;
  infobulle?: string;
  surClic(): void;
}

/** Entrée d'un menu ou d'une barre de navigation ; « actif » marque la destination courante. */
export function EntreeMenu({ icone, libelle, actif = false, infobulle, surClic }: ProprietesEntree) {
  return (
    <button type="button" className={`kaloma-entree${actif ? ' actif' : ''}`} aria-current={actif ? 'page' : undefined} title={infobulle} onClick={surClic}>
      <Icone nom={icone} />
      <span className="kaloma-entree-libelle">{libelle}</span>
    </button>
  );
}
