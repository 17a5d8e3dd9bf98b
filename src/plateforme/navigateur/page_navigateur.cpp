/*
 * Serves the embedded client on the loopback origin and carries the page's bridge requests to the
 * command registry, while SuiviPages decides when the window has ended. RouteurPage first screens
 * each request on its head alone in refusAvantCorps. traiter then dispatches it: the session route
 * trades the one-use ticket for the session token, the command route runs a console line, the
 * presence route feeds SuiviPages, and anything else is a GET of an embedded file. The injected
 * script sets the call order: it swaps the ticket synchronously, then posts presence "ouverte",
 * and "fermee" on pagehide. attendreFin blocks until a closing grace runs out, the browser ends
 * with no page, or arreter is called.
 */
#include "page_navigateur.h"

#include <nlohmann/json.hpp>

#include "console.h"
#include "fichiers_embarques.h"
#include "jetons.h"

namespace kaloma {

namespace {

// Placé en tête de la page, avant le client : la fonction existe quand le client la cherche.
// L'adresse porte un ticket (#ticket=…), retiré aussitôt de la barre et de l'historique, puis échangé une fois
// contre le jeton de la session, gardé pour la vie de l'onglet (un rechargement marche encore). L'échange est
// synchrone : le client sait dès son démarrage si la page a un jeton. Sans jeton (second onglet, favori,
// ticket déjà servi), la page le dit et ne joint jamais le pont.
constexpr std::string_view SCRIPT_PONT = R"JS((() => {
  'use strict';
  const CLE = 'kaloma-jeton-fenetre';
  const lu = /(?:^#|&)ticket=([0-9a-f]{64})(?:&|$)/.exec(location.hash);
  if (lu) history.replaceState(history.state, '', location.pathname + location.search);
  let jeton = null;
  try { jeton = sessionStorage.getItem(CLE); } catch (e) {}
  if (lu && !jeton) {
    try {
      const x = new XMLHttpRequest();
      x.open('POST', '/__kaloma/session', false);
      x.setRequestHeader('Content-Type', 'application/json');
      x.send(JSON.stringify({ ticket: lu[1] }));
      const r = x.status === 200 ? JSON.parse(x.responseText) : null;
      if (r && typeof r.jeton === 'string' && /^[0-9a-f]{64}$/.test(r.jeton)) jeton = r.jeton;
    } catch (e) {}
    try { if (jeton) sessionStorage.setItem(CLE, jeton); } catch (e) {}
  }
  if (!jeton) {
    Object.defineProperty(window, '__KALOMA_FENETRE_SANS_JETON__', { value: true, writable: false, configurable: false });
    return;
  }
  const page = Date.now().toString(36) + '-' + Math.random().toString(36).slice(2);
  const poster = (chemin, corps, keepalive) => fetch(chemin, {
    method: 'POST', cache: 'no-store', credentials: 'same-origin', keepalive,
    headers: { 'Content-Type': 'application/json', 'X-Kaloma-Jeton': jeton },
    body: JSON.stringify(corps),
  });
  const invoquer = async (nom, args) => {
    let reponse;
    try {
      reponse = await poster('/__kaloma/commande', { commande: String(nom), arguments: args === undefined ? {} : args }, false);
    } catch (e) {
      throw new Error("L'application KALOMA PTME ne répond plus : fermez cette fenêtre puis relancez l'application.");
    }
    let r = null;
    try { r = await reponse.json(); } catch (e) {}
    if (r && r.ok === true) return r.resultat;
    throw new Error(r && typeof r.erreur === 'string' ? r.erreur : "Réponse illisible de l'application (" + reponse.status + ')');
  };
  Object.defineProperty(window, '__KALOMA_INVOKE__', { value: invoquer, writable: false, configurable: false });
  const presence = (etat) => poster('/__kaloma/presence', { page, etat }, etat === 'fermee').catch(() => {});
  presence('ouverte');
  addEventListener('pagehide', () => presence('fermee'));
  addEventListener('pageshow', (e) => { if (e.persisted) presence('ouverte'); });
})();
)JS";

constexpr std::string_view TYPE_SCRIPT = "text/javascript; charset=utf-8";

// Clés dans l'ordre du protocole de la console ("ok" d'abord).
Reponse json(std::uint16_t statut, const nlohmann::ordered_json& corps) {
    // Compact one-line output. Invalid UTF-8 in a result is replaced rather than thrown, so a
    // command still gets an answer. ordered_json keeps insertion order, which is how "ok" comes
    // first.
    return Reponse::texte(statut, TYPE_JSON, corps.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

// Every refusal has the shape {"ok":false,"erreur":…}, which the script's invoquer turns into the
// thrown Error message.
Reponse refusJson(std::uint16_t statut, const std::string& erreur) {
    return json(statut, {{"ok", false}, {"erreur", erreur}});
}

}  // namespace

// --- Suivi des pages ---

void SuiviPages::pageOuverte(const std::string& page) {
    // A page coming back cancels any pending shutdown. page_vue_ never goes back to false, so from
    // now on navigateurTermine is ignored. A repeated page id simply collapses in the set.
    std::lock_guard garde(verrou_);
    pages_.insert(page);
    page_vue_ = true;
    fermeture_en_cours_ = false;
}

void SuiviPages::pageFermee(const std::string& page) {
    {
        std::lock_guard garde(verrou_);
        pages_.erase(page);
        // Only the last page leaving starts the grace; closing one of several pages, or an unknown
        // id while others remain, changes nothing.
        if (!pages_.empty()) return;
        fermeture_en_cours_ = true;
        // Example with a 4 s grace: the last page closes at t, so the deadline is t+4 s; a reload
        // posting "ouverte" before then clears fermeture_en_cours_.
        echeance_ = std::chrono::steady_clock::now() + grace_;
    }
    // The notification wakes attendreFin so it re-evaluates against the new deadline instead of
    // its old wait.
    signal_.notify_all();
}

void SuiviPages::navigateurTermine() {
    {
        std::lock_guard garde(verrou_);
        // Une page déjà venue vit dans un navigateur qui n'est peut-être pas ce processus : sa fin ne dit rien.
        if (page_vue_ || navigateur_termine_) return;
        // Recorded once; a second call keeps the first deadline, now plus attente_page_ (30 s by
        // default).
        navigateur_termine_ = true;
        echeance_page_ = std::chrono::steady_clock::now() + attente_page_;
    }
    signal_.notify_all();
}

void SuiviPages::arreter() {
    {
        std::lock_guard garde(verrou_);
        // Takes precedence over every other end once set, because finSousVerrou checks it first.
        arret_ = true;
    }
    signal_.notify_all();
}

// Caller must hold verrou_. The order of checks decides which Fin is reported when several
// conditions hold at once.
std::optional<SuiviPages::Fin> SuiviPages::finSousVerrou(std::chrono::steady_clock::time_point maintenant) const {
    if (arret_) return Fin::ArretDemande;
    // Only meaningful if no page ever arrived; a page posting "ouverte" in time makes page_vue_
    // true and this branch never fires.
    if (navigateur_termine_ && !page_vue_ && maintenant >= echeance_page_) return Fin::NavigateurTermine;
    if (fermeture_en_cours_ && maintenant >= echeance_) return Fin::PagesFermees;
    return std::nullopt;
}

std::optional<SuiviPages::Fin> SuiviPages::finAtteinte() {
    std::lock_guard garde(verrou_);
    // Non-blocking poll of the same rules attendreFin waits on.
    return finSousVerrou(std::chrono::steady_clock::now());
}

SuiviPages::Fin SuiviPages::attendreFin() {
    std::unique_lock verrou(verrou_);
    for (;;) {
        // Each wake-up, whether notified, timed out or spurious, loops back here and re-checks
        // against the current time.
        if (const auto fin = finSousVerrou(std::chrono::steady_clock::now())) return *fin;
        // The wait is bounded by whichever deadline is pending. With none pending, it waits only
        // for a notification from the methods above.
        if (fermeture_en_cours_) signal_.wait_until(verrou, echeance_);
        else if (navigateur_termine_ && !page_vue_) signal_.wait_until(verrou, echeance_page_);
        else signal_.wait(verrou);
    }
}

// --- Routage ---

std::string ajouterScriptPont(std::string_view page) {
    const std::string balise = "<script src=\"" + std::string(CHEMIN_PONT_SCRIPT) + "\"></script>";
    // Exact, case-sensitive match on the first "<head>". A tag with attributes is not found, and
    // the tag is then put in front of the whole page.
    const auto tete = page.find("<head>");
    if (tete == std::string_view::npos) return balise + std::string(page);
    // Example: "<html><head><title>" becomes "<html><head><script
    // src=\"/__kaloma/pont.js\"></script><title>", so the bridge loads before any other script.
    const std::size_t apres = tete + std::string_view("<head>").size();
    std::string sortie(page.substr(0, apres));
    sortie += balise;
    sortie += page.substr(apres);
    return sortie;
}

RouteurPage::RouteurPage(const RegistreCommandes& registre, std::uint16_t port, std::string ticket, std::string jeton,
                         SuiviPages& suivi, Horloge horloge)
    : registre_(registre),
      hote_("127.0.0.1:" + std::to_string(port)),
      origine_("http://" + hote_),
      jeton_(std::move(jeton)),
      suivi_(suivi),
      horloge_(std::move(horloge)),
      ticket_emis_(horloge_()),
      ticket_(std::move(ticket)) {}

// Replaces any ticket, used or not, and restarts its DUREE_TICKET_PAGE window; the members are
// mutable so this works on a const router.
void RouteurPage::renouvelerTicket(std::string ticket) const {
    std::lock_guard garde(verrou_ticket_);
    ticket_ = std::move(ticket);
    ticket_emis_ = horloge_();
}

// Only commands leave the event loop; session and presence requests are short and answered on it.
bool RouteurPage::surFilDeCalcul(const Requete& requete) const {
    // Une commande peut écrire un gros fichier ou attendre le verrou du partage : jamais sur la boucle.
    return requete.methode == "POST" && requete.chemin == CHEMIN_PONT_COMMANDE;
}

std::string RouteurPage::refusOrigine(const Requete& requete) const {
    // A repeated header is refused before Host and Origin are compared, so two conflicting values
    // cannot pass. A missing Origin fails the exact comparison.
    if (requete.entete_double) return "Accès refusé : en-tête répété";
    if (requete.hote != hote_) return "Accès refusé : hôte inattendu";
    if (requete.origine != origine_) return "Accès refusé : origine inattendue";
    return {};
}

std::string RouteurPage::refusPont(const Requete& requete) const {
    if (std::string refus = refusOrigine(requete); !refus.empty()) return refus;
    // Same origin checks as the session route, plus the X-Kaloma-Jeton value compared to the token
    // handed out by echangerTicket.
    if (!comparerJeton(requete.jeton_pont, jeton_)) return "Accès refusé : jeton de la fenêtre absent ou faux";
    return {};
}

std::optional<Reponse> RouteurPage::refusAvantCorps(const Requete& requete, std::uint64_t longueur_corps) const {
    // Non-POST requests are only screened on Host here; the method itself is checked later in
    // traiter.
    if (requete.methode != "POST") {
        // Un autre nom d'hôte (rebond DNS) n'obtient rien, pas même les fichiers.
        if (requete.hote != hote_ || requete.entete_double) return Reponse::texte(403, TYPE_TEXTE, "Forbidden");
        return std::nullopt;
    }
    if (requete.chemin == CHEMIN_PONT_SESSION) {
        if (std::string refus = refusOrigine(requete); !refus.empty()) return refusJson(403, refus);
        // Session bodies are capped at TAILLE_MAX_CORPS_SESSION (1024 bytes) before reading; POSTs
        // to other paths pass and get 404/405 from traiter.
        if (longueur_corps > TAILLE_MAX_CORPS_SESSION) return refusJson(413, "Demande de session trop longue");
        return std::nullopt;
    }
    if (requete.chemin == CHEMIN_PONT_COMMANDE || requete.chemin == CHEMIN_PONT_PRESENCE) {
        if (std::string refus = refusPont(requete); !refus.empty()) return refusJson(403, refus);
        // Le plafond ne s'applique qu'ensuite, à la page elle-même : un document trop gros n'est pas lu pour rien.
        if (requete.corps_tronque) return refusJson(413, "Document trop volumineux pour l'application (64 Mo au plus)");
    }
    return std::nullopt;
}

Reponse RouteurPage::echangerTicket(const Requete& requete) const {
    // Parsing without exceptions: malformed JSON gives a discarded value. A non-object body, or a
    // non-string ticket, leaves the proposal empty.
    const auto corps = nlohmann::json::parse(requete.corps, nullptr, false);
    const auto ticket = corps.is_object() ? corps.find("ticket") : corps.end();
    const std::string propose = ticket != corps.end() && ticket->is_string() ? ticket->get<std::string>() : std::string();
    std::lock_guard garde(verrou_ticket_);
    // The age is checked under the same lock as the swap. Issued at t, a request at t+59 s is
    // fresh; one at t+60 s is not.
    const bool frais = horloge_() - ticket_emis_ < DUREE_TICKET_PAGE;
    // Un ticket faux ne consomme pas le vrai ; le vrai ne sert qu'une fois.
    if (!frais || !comparerJeton(propose, ticket_)) {
        return refusJson(403, "Accès refusé : ticket de la fenêtre inconnu, expiré ou déjà utilisé");
    }
    // Cleared under the lock, so of two concurrent exchanges with the right ticket only the first
    // succeeds.
    ticket_.clear();
    return json(200, {{"jeton", jeton_}});
}

void RouteurPage::traiter(const Requete& requete, const Repondre& repondre) const {
    // The checks repeat those of refusAvantCorps, so traiter gives the same refusals whatever was
    // screened before.
    if (requete.chemin == CHEMIN_PONT_SESSION && requete.methode == "POST") {
        if (const std::string refus = refusOrigine(requete); !refus.empty()) {
            repondre(refusJson(403, refus));
            return;
        }
        repondre(echangerTicket(requete));
        return;
    }
    const bool commande = requete.chemin == CHEMIN_PONT_COMMANDE;
    if ((commande || requete.chemin == CHEMIN_PONT_PRESENCE) && requete.methode == "POST") {
        if (const std::string refus = refusPont(requete); !refus.empty()) {
            repondre(refusJson(403, refus));
            return;
        }
        if (requete.corps_tronque) {
            repondre(refusJson(413, "Document trop volumineux pour l'application (64 Mo au plus)"));
            return;
        }
        if (commande) {
            std::string ligne;
            {
                // Commands from several worker threads run one at a time, in the order they take
                // the lock.
                std::lock_guard garde(verrou_commandes_);
                ligne = traiterLigneConsole(registre_, requete.corps);
            }
            // Always 200: success or failure travels inside the console line ("ok", "resultat" or
            // "erreur"), as invoquer expects.
            repondre(Reponse::texte(200, TYPE_JSON, std::move(ligne)));
            return;
        }
        const auto corps = nlohmann::json::parse(requete.corps, nullptr, false);
        const auto page = corps.is_object() ? corps.find("page") : corps.end();
        const auto etat = corps.is_object() ? corps.find("etat") : corps.end();
        // The page id is any string chosen by the script; only the two states the script sends are
        // accepted.
        if (page == corps.end() || !page->is_string() || etat == corps.end() || !etat->is_string() ||
            (*etat != "ouverte" && *etat != "fermee")) {
            repondre(refusJson(400, "Présence illisible"));
            return;
        }
        if (*etat == "ouverte") suivi_.pageOuverte(page->get<std::string>());
        else suivi_.pageFermee(page->get<std::string>());
        // Same shape as a successful command, so the response reads like any other bridge reply.
        repondre(json(200, {{"ok", true}, {"resultat", nullptr}}));
        return;
    }
    // Un autre nom d'hôte (rebond DNS) n'obtient rien, pas même les fichiers.
    if (requete.hote != hote_ || requete.entete_double) {
        repondre(Reponse::texte(403, TYPE_TEXTE, "Forbidden"));
        return;
    }
    // Unknown paths reached by POST also end here with 405.
    if (requete.methode != "GET" && requete.methode != "HEAD") {
        repondre(Reponse::texte(405, TYPE_TEXTE, "Method Not Allowed"));
        return;
    }
    repondre(servirFichier(requete.chemin));
}

Reponse RouteurPage::servirFichier(std::string_view chemin) const {
    // The bridge script is served only from this route, never as an embedded file.
    if (chemin == CHEMIN_PONT_SCRIPT) return Reponse::texte(200, TYPE_SCRIPT, std::string(SCRIPT_PONT));
    // Les routes du partage n'existent pas ici (sinon la recherche rendrait la page).
    if (chemin.starts_with("/api/")) return Reponse::texte(404, TYPE_TEXTE, "Not Found");
    if (chemin.starts_with("/__kaloma/")) {
        // A bridge path reached by GET is a wrong method (405); any other /__kaloma/ path does not
        // exist (404).
        const bool pont = chemin == CHEMIN_PONT_COMMANDE || chemin == CHEMIN_PONT_PRESENCE || chemin == CHEMIN_PONT_SESSION;
        return pont ? Reponse::texte(405, TYPE_TEXTE, "Method Not Allowed") : Reponse::texte(404, TYPE_TEXTE, "Not Found");
    }
    auto fichier = chercherFichierEmbarque(chemin);
    // A missing file or one without bytes is reported as not found.
    if (!fichier || !fichier->octets) return Reponse::texte(404, TYPE_TEXTE, "Not Found");
    Reponse r;
    r.type = std::move(fichier->type_contenu);
    if (fichier->chemin == "/index.html") {
        // The page with the script is built once under verrou_page_, and later requests share the
        // same string.
        std::lock_guard garde(verrou_page_);
        if (!page_) page_ = std::make_shared<const std::string>(ajouterScriptPont(*fichier->octets));
        r.corps.push_back(page_);
    } else {
        // Other files are passed on as they are, without copying or rewriting.
        r.corps.push_back(std::move(fichier->octets));
    }
    return r;
}

}  // namespace kaloma
