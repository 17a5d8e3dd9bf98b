import { expect, test } from 'vitest';
import { module1 } from '../../catalogue';
import { texteRecapitulatif } from './partage';

test('récapitulatif WhatsApp : titre en gras, champs renseignés seulement, montants formatés', () => {
  const texte = texteRecapitulatif(
    module1,
    { code_patiente: 'DOS-1', centre_suivi: '  ', quantite: 4, prix_unitaire: 2500, montant_total: 10000, observations: '', statut: 'À relancer' },
    'CSI Makélékélé',
    'FCFA',
  );
  expect(texte).toBe(
    [
      '*CSI Makélékélé — Dossier mère*',
      '- N° cohorte PTME : DOS-1',
      '- CPN réalisées : 4',
      '- Dotation kit CPN : 2 500 FCFA',
      '- Valeur prise en charge : 10 000 FCFA',
      '- Statut cohorte : À relancer',
    ].join('\n'),
  );
});
