// Parcours d'utilisateur dans la vraie fenêtre : les éléments sont trouvés comme les lit un utilisateur
// (libellé, texte du bouton), puis cliqués et remplis par WebDriver (vrais événements clavier et souris).

const attendre = (ms) => new Promise((r) => setTimeout(r, ms));

// Dans la page : le contrôle d'un libellé, ou le bouton d'un nom accessible exact ; null sinon.
const TROUVER = `const [genre, texte] = arguments;
const nom = (e) => (e.getAttribute('aria-label') || e.textContent || '').replace(/\\s+/g, ' ').trim();
const lu = (e) => { const c = e.cloneNode(true); c.querySelectorAll('[aria-hidden="true"]').forEach((x) => x.remove()); return c.textContent.replace(/\\s+/g, ' ').trim(); };
const visible = (e) => !!(e.offsetWidth || e.offsetHeight || e.getClientRects().length);
if (genre === 'libelle') {
  for (const l of document.querySelectorAll('label')) {
    if (lu(l) === texte && l.control && visible(l.control)) return l.control;
  }
  return [...document.querySelectorAll('input[aria-label], select[aria-label], textarea[aria-label]')].find((e) => e.getAttribute('aria-label') === texte && visible(e)) ?? null;
}
if (genre === 'bouton') return [...document.querySelectorAll('button')].find((b) => nom(b) === texte && visible(b) && !b.disabled) ?? null;
return document.querySelector(texte);`;

export function parcours(session) {
  async function trouver(genre, texte, delai = 30_000) {
    const fin = Date.now() + delai;
    for (;;) {
      const e = await session.script(TROUVER, [genre, texte]);
      if (e) return e;
      if (Date.now() > fin) throw new Error(`${genre} « ${texte} » introuvable`);
      await attendre(150);
    }
  }
  return {
    trouver,
    async cliquer(texteBouton) {
      // Un message flottant ou une en-tête collante peut couvrir le bouton un instant : on le recentre et on réessaie.
      for (let essai = 1; ; essai++) {
        const e = await trouver('bouton', texteBouton);
        try {
          return await session.cliquer(e);
        } catch (erreur) {
          if (essai >= 20 || !String(erreur.message).includes('click intercepted')) throw erreur;
          await session.script("arguments[0].scrollIntoView({ block: 'center' })", [e]);
          await attendre(250);
        }
      }
    },
    async cliquerCss(selecteur) {
      await session.cliquer(await trouver('css', selecteur));
    },
    async remplir(libelle, valeur) {
      const e = await trouver('libelle', libelle);
      await session.vider(e);
      await session.saisir(e, valeur);
    },
    /** Champ d'un formulaire de fiche, par sa clé (les libellés y sont abrégés selon la largeur). */
    async remplirChamp(cle, valeur) {
      const e = await trouver('css', `[name="${cle}"], #champ-${cle}`);
      await session.vider(e);
      await session.saisir(e, valeur);
    },
    /** Choix d'une liste d'un formulaire de fiche, par la clé du champ et le texte de l'option (clic sur l'option). */
    async choisirOption(cle, texteOption) {
      await trouver('css', `#champ-${cle}`);
      const option = await session.script('return [...document.querySelector(arguments[0]).options].find((o) => o.text === arguments[1]) ?? null', [`#champ-${cle}`, texteOption]);
      if (!option) throw new Error(`option « ${texteOption} » absente de ${cle}`);
      await session.cliquer(option);
    },
    /** Attend un texte (exact ou motif) dans la page ; rend le texte trouvé. */
    async attendreTexte(motif, delai = 30_000) {
      const fin = Date.now() + delai;
      for (;;) {
        const texte = await session.script('return document.body.innerText');
        const trouve = typeof motif === 'string' ? (texte.includes(motif) ? motif : null) : (texte.match(motif)?.[0] ?? null);
        if (trouve) return trouve;
        if (Date.now() > fin) throw new Error(`texte ${motif} absent de la page :\n${texte.slice(0, 1500)}`);
        await attendre(150);
      }
    },
    /** Attend que l'élément montre exactement ce texte (la liste se recharge après un enregistrement). */
    async attendreContenu(selecteur, attendu, delai = 30_000) {
      const fin = Date.now() + delai;
      for (;;) {
        const lu = await session.script('const e = document.querySelector(arguments[0]); return e ? e.textContent.trim() : null', [selecteur]);
        if (lu === attendu) return;
        if (Date.now() > fin) throw new Error(`${selecteur} : « ${lu} » au lieu de « ${attendu} »`);
        await attendre(150);
      }
    },
    texte: (selecteur) => session.script('const e = document.querySelector(arguments[0]); return e ? e.textContent.trim() : null', [selecteur]),
  };
}
