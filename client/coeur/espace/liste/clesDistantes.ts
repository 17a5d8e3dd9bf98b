import { TextesRecherche, rangsCollation, type DemandeCles, type ReponseCles } from './cles';

/** Où vivent les textes de recherche : le travailleur de la liste, ou la page quand il n'y en a pas. */
export interface SourceCles {
  vider(): void;
  poser(debut: number, textes: string[]): void;
  ecrire(emplacements: number[], textes: string[]): void;
  chercher(q: string): Promise<Uint8Array>;
  /** Dans la page seulement : la réponse tout de suite. */
  chercherDirect?(q: string): Uint8Array;
  rangs(valeurs: string[]): Promise<Float64Array>;
}

/** Dans la page : mêmes calculs, rendus au tour suivant (tests, ou travailleur impossible à lancer). */
export function clesLocales(): SourceCles {
  const textes = new TextesRecherche();
  return {
    vider: () => textes.vider(),
    poser: (debut, t) => textes.poser(debut, t),
    ecrire: (emplacements, t) => emplacements.forEach((x, i) => textes.ecrire(x, t[i])),
    chercher: async (q) => textes.chercher(q),
    chercherDirect: (q) => textes.chercher(q),
    rangs: async (valeurs) => rangsCollation(valeurs),
  };
}

/** Dans un travailleur : les messages partent dans l'ordre, donc une recherche voit toutes les écritures d'avant. */
export function clesDansTravailleur(travailleur: Worker): SourceCles {
  let numero = 0;
  let echec: Error | null = null;
  const attentes = new Map<number, { ok: (r: ReponseCles) => void; ko: (e: Error) => void }>();
  travailleur.onmessage = (e: MessageEvent<ReponseCles>) => {
    const suite = attentes.get(e.data.numero);
    attentes.delete(e.data.numero);
    suite?.ok(e.data);
  };
  // Travailleur introuvable ou arrêté : les demandes en cours échouent, l'appelant repasse dans la page.
  travailleur.onerror = () => {
    echec = new Error('Travailleur de la liste indisponible');
    for (const a of attentes.values()) a.ko(echec);
    attentes.clear();
  };
  const envoyer = (d: DemandeCles) => {
    if (!echec) travailleur.postMessage(d);
  };
  const demander = (d: DemandeCles & { numero: number }) =>
    new Promise<ReponseCles>((ok, ko) => {
      if (echec) return ko(echec);
      attentes.set(d.numero, { ok, ko });
      envoyer(d);
    });
  return {
    vider: () => envoyer({ type: 'vider' }),
    poser: (debut, textes) => envoyer({ type: 'poser', debut, textes }),
    ecrire: (emplacements, textes) => envoyer({ type: 'ecrire', emplacements, textes }),
    chercher: async (q) => ((await demander({ type: 'chercher', numero: ++numero, q })) as { masque: Uint8Array }).masque,
    rangs: async (valeurs) => ((await demander({ type: 'rangs', numero: ++numero, valeurs })) as { rangs: Float64Array }).rangs,
  };
}

/** Le travailleur de la liste s'il peut être lancé, sinon les mêmes calculs dans la page. */
export function nouvellesCles(): SourceCles {
  if (typeof Worker === 'undefined') return clesLocales();
  try {
    return clesDansTravailleur(new Worker(new URL('./travailleur.ts', import.meta.url), { type: 'module' }));
  } catch {
    return clesLocales();
  }
}
