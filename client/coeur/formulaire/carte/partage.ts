import { estMontantChamp, formaterMontant } from '../../champs';
import type { DefinitionModule } from '../../catalogue/types';

/** Récapitulatif envoyé par WhatsApp : titre en gras puis une ligne par champ renseigné. */
export function texteRecapitulatif(
  module: Pick<DefinitionModule, 'objetCentral' | 'champs'>,
  fiche: Readonly<Record<string, unknown>>,
  nomOrganisme: string,
  devise: string,
): string {
  const lignes = [`*${nomOrganisme} — ${module.objetCentral}*`];
  for (const c of module.champs) {
    const v = fiche[c.cle];
    if (v === undefined || v === null || String(v).trim() === '') continue;
    const texte = estMontantChamp(c.cle, c.type) ? formaterMontant(v, devise) : String(v);
    lignes.push(`- ${c.libelle} : ${texte}`);
  }
  return lignes.join('\n');
}
