import { catalogue } from '../coeur/catalogue';
import type { ContexteCoquille } from './contexteCoquille';
import { EntreeMenu } from './EntreeMenu';

/** Barre du bas (téléphone) : les trois premiers modules puis « Plus ». */
export function BarreInferieure({ navigation }: ContexteCoquille) {
  const { etat, ouvrirModule } = navigation;
  return (
    <nav className="kaloma-barre-inferieure kaloma-no-print" aria-label="Navigation mobile">
      {catalogue.slice(0, 3).map((m) => (
        <EntreeMenu key={m.id} icone={m.icone} libelle={m.nomCourt} infobulle={m.nom} actif={etat.ecran === 'module' && etat.moduleId === m.id} surClic={() => ouvrirModule(m.id)} />
      ))}
      <EntreeMenu icone="bouton-plus" libelle="Plus" actif={navigation.menuPlusOuvert} surClic={navigation.basculerMenuPlus} />
    </nav>
  );
}
