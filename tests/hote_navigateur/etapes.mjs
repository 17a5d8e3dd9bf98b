// Étapes communes des essais de la fenêtre navigateur (hôte Linux avec Chromium, exe Windows sous Wine) :
// session de parcours sur une page Playwright, suite d'étapes qui s'arrête au premier échec, mise en route,
// fiche et PDF enregistré par le pont, requêtes brutes au serveur de la page.
import assert from 'node:assert/strict';
import { connect } from 'node:net';

export const attendre = (ms) => new Promise((r) => setTimeout(r, ms));
export const PIN = '246810';

/** La session attendue par les parcours (celle de WebDriver), sur une page de Playwright. */
export function session(page) {
  return {
    async script(corps, args = []) {
      const h = await page.evaluateHandle(([c, a]) => new Function(c).apply(null, a), [corps, args]);
      const e = h.asElement();
      if (e) return e;
      const v = await h.jsonValue();
      await h.dispose();
      return v;
    },
    cliquer: (e) => e.click(),
    vider: (e) => e.fill(''),
    saisir: (e, texte) => e.type(texte),
  };
}

/** Suite d'étapes : chacune dit « ok » ou « ÉCHEC » ; après un échec, les suivantes ne sont pas lancées. */
export function suiteEtapes() {
  const suite = {
    echecs: 0,
    arret: false,
    async etape(nom, corps) {
      if (suite.arret) return console.log(`—    ${nom} (non lancé : étape précédente en échec)`);
      try {
        await corps();
        console.log(`ok   ${nom}`);
      } catch (e) {
        suite.echecs++;
        suite.arret = true;
        console.log(`ÉCHEC ${nom}\n${e.stack ?? e}`);
      }
    },
  };
  return suite;
}

/** Attend la fin d'un processus lancé par spawn (promesse `fin` posée par l'appelant). */
export async function finDansLes(processus, ms) {
  const fin = await Promise.race([processus.fin, attendre(ms).then(() => null)]);
  assert.ok(fin, `le processus tourne encore après ${ms} ms`);
  return fin;
}

/** Attend qu'une condition rende une valeur (signal positif), jusqu'au délai. */
export async function attendreQue(quoi, condition, ms = 60_000) {
  const fin = Date.now() + ms;
  for (;;) {
    const v = await condition();
    if (v) return v;
    if (Date.now() > fin) throw new Error(`${quoi} : toujours rien après ${ms} ms`);
    await attendre(100);
  }
}

/** Vérifie les arguments donnés au navigateur (hors profil, propre à chaque système) ; rend le ticket de l'adresse. */
export function verifierArgumentsNavigateur(args, origine) {
  const app = args.find((a) => a.startsWith('--app='));
  assert.match(app ?? '', new RegExp(`^--app=${origine}/#ticket=[0-9a-f]{64}$`), args.join(' '));
  for (const a of ['--no-first-run', '--no-default-browser-check', '--window-size=1200,800']) assert.ok(args.includes(a), a);
  // Fenêtre couverte : la page garde ses minuteurs (partage, verrou).
  for (const a of ['--disable-backgrounding-occluded-windows', '--disable-renderer-backgrounding', '--disable-background-timer-throttling']) {
    assert.ok(args.includes(a), a);
  }
  return app.slice(app.indexOf('#ticket=') + '#ticket='.length);
}

/**
 * Un autre programme qui ne connaît que l'adresse donnée au navigateur : il échange le ticket contre un jeton,
 * puis essaie d'écrire un fichier par le pont avec ce qu'il a. Rend les deux réponses.
 */
export async function intrusAvecLeTicket(port, ticket) {
  const origine = `http://127.0.0.1:${port}`;
  const entetes = `Host: 127.0.0.1:${port}\r\nOrigin: ${origine}\r\n`;
  const corps = JSON.stringify({ ticket });
  const session = await requeteBrute(
    port,
    `POST /__kaloma/session HTTP/1.1\r\n${entetes}Content-Type: application/json\r\nContent-Length: ${corps.length}\r\nConnection: close\r\n\r\n${corps}`,
  );
  const jeton = /"jeton":"([0-9a-f]{64})"/.exec(session.corps)?.[1] ?? ticket;
  const commande = await commandeBrute(port, `${entetes}X-Kaloma-Jeton: ${jeton}\r\n`, 'enregistrer_fichier_local', {
    dossierApp: 'KALOMA PTME',
    nomFichier: `intrus-${ticket.slice(0, 12)}.txt`,
    contenuBase64: 'eA==',
    ouvrirApres: false,
  });
  return { session, commande };
}

/** Le même intrus, mais en autre utilisateur du poste (nobody) qui trouve l'adresse dans la liste des processus. */
export const SCRIPT_INTRUS_PROCESSUS = `
const fs = require('fs');
const http = require('http');
const port = process.argv[1];
let ticket = null;
for (const pid of fs.readdirSync('/proc')) {
  if (!/^[0-9]+$/.test(pid)) continue;
  try {
    const ligne = fs.readFileSync('/proc/' + pid + '/cmdline', 'latin1');
    const m = new RegExp('--app=http://127\\\\.0\\\\.0\\\\.1:' + port + '/#ticket=([0-9a-f]{64})').exec(ligne);
    if (m) { ticket = m[1]; break; }
  } catch (e) {}
}
const poster = (chemin, corps, jeton) => new Promise((ok) => {
  const texte = JSON.stringify(corps);
  const entetes = { 'Content-Type': 'application/json', 'Content-Length': Buffer.byteLength(texte), Origin: 'http://127.0.0.1:' + port };
  if (jeton) entetes['X-Kaloma-Jeton'] = jeton;
  const r = http.request({ host: '127.0.0.1', port, path: chemin, method: 'POST', headers: entetes }, (rep) => {
    let recu = '';
    rep.on('data', (m) => (recu += m));
    rep.on('end', () => ok({ statut: rep.statusCode, corps: recu }));
  });
  r.on('error', (e) => ok({ statut: 0, corps: String(e) }));
  r.end(texte);
});
(async () => {
  const session = ticket ? await poster('/__kaloma/session', { ticket }) : null;
  const jeton = session && /"jeton":"([0-9a-f]{64})"/.exec(session.corps);
  const commande = ticket ? await poster('/__kaloma/commande', { commande: 'enregistrer_fichier_local',
    arguments: { dossierApp: 'KALOMA PTME', nomFichier: 'intrus.txt', contenuBase64: 'eA==', ouvrirApres: false } }, jeton ? jeton[1] : ticket) : null;
  console.log(JSON.stringify({ uid: process.getuid(), ticket, session, commande }));
})();
`;

/** Mise en route du compte propriétaire jusqu'au tableau de bord. */
export async function miseEnRoute(u) {
  await u.remplir('Identifiant du Propriétaire *', 'Directrice');
  await u.remplir('Code PIN personnel (6 chiffres) *', PIN);
  await u.cliquer('Créer le compte et démarrer');
  await u.attendreTexte(/Tableau de bord — /);
}

/** Une fiche créée puis son PDF exporté ; rend le chemin annoncé par la page (enregistré par le pont). */
export async function ficheEtPdf(u, page) {
  await u.cliquerCss('.kaloma-acces-module');
  await u.cliquer('Ajouter Dossier mère');
  await u.remplirChamp('identifiant_anonymise', 'Patiente A.B. (25 ans)');
  await u.remplirChamp('centre_suivi', 'CSI Maternité Talangaï');
  await u.remplirChamp('quantite', '4');
  await u.remplirChamp('prix_unitaire', '2500');
  await u.remplirChamp('montant_verse', '0');
  // Ni terme ni stade ne sont proposés d'office : la soignante les saisit.
  await u.remplirChamp('terme_prevu', '18/12/2026');
  await page.selectOption('#champ-stade_clinique', { label: 'Stade 2 — Modéré' });
  await u.cliquer('Enregistrer');
  await u.attendreTexte('Enregistrement créé avec succès.');
  await u.attendreContenu('.kaloma-espace-compteur', '1 élément');
  await u.cliquer('Ouvrir');
  await u.cliquer('Exporter PDF');
  const message = await u.attendreTexte(/Fichier enregistré dans : [^\n]*module1-portrait-\d+\.pdf/, 60_000);
  return message.match(/Fichier enregistré dans : ([^\n]*module1-portrait-\d+\.pdf)/)[1].trim();
}

/** Une requête HTTP écrite à la main (Host et Origin libres), sur 127.0.0.1 ; rend le statut et le corps. */
export function requeteBrute(port, texte) {
  return new Promise((resolve, reject) => {
    let recu = Buffer.alloc(0);
    const s = connect(port, '127.0.0.1', () => s.write(texte));
    const finir = () => {
      s.destroy();
      const reponse = recu.toString('utf8');
      const statut = Number(/^HTTP\/1\.1 (\d{3})/.exec(reponse)?.[1] ?? 0);
      resolve({ statut, corps: reponse.slice(reponse.indexOf('\r\n\r\n') + 4) });
    };
    // La réponse est complète quand son corps a la longueur annoncée (ou quand le serveur ferme).
    s.on('data', (m) => {
      recu = Buffer.concat([recu, m]);
      const fin = recu.indexOf('\r\n\r\n');
      const longueur = /\r\ncontent-length: *(\d+)/i.exec(recu.subarray(0, fin).toString('latin1'));
      if (fin >= 0 && longueur && recu.length >= fin + 4 + Number(longueur[1])) finir();
    });
    s.on('error', reject);
    s.on('close', finir);
  });
}

/** Une commande au pont avec ces en-têtes, en requête brute. */
export function commandeBrute(port, entetes, commande, args) {
  const corps = Buffer.from(JSON.stringify({ commande, arguments: args }), 'utf8');
  return requeteBrute(
    port,
    `POST /__kaloma/commande HTTP/1.1\r\n${entetes}Content-Type: application/json\r\nContent-Length: ${corps.length}\r\nConnection: close\r\n\r\n${corps}`,
  );
}
