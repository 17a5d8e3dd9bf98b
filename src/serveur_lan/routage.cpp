/*
 * Decides what each request to the local server gets. refusAvantCorps screens the head first:
 * duplicated bridge headers, Host and Origin. traiter then answers OPTIONS, hands exact
 * method-and-path pairs from ROUTES_API to the API handler, and serves GET and HEAD from the
 * embedded files. Paths without an extension fall back to the single page, which is served with
 * MARQUEUR_COLLABORATEUR inserted. The marked page and the per-file ContenuNoyau objects are
 * cached in mutable members, each cache behind its own mutex, because the const methods may run on
 * several threads at once.
 */
#include "routage.h"

#include "hote_requete.h"
#include "limites.h"
#include "systeme.h"
#include "utf8.h"

#include <array>

namespace kaloma {

namespace {

struct LigneRoute {
    std::string_view methode;
    std::string_view chemin;
    RouteApi route;
};

// The table is searched linearly with exact, case-sensitive comparisons. The same path under the
// other method is therefore no API route: GET /api/wifi/login reaches servirStatique, and since
// its last segment "login" has no dot, it gets the page.
constexpr std::array<LigneRoute, 7> ROUTES_API{{
    {"GET", "/api/wifi/info", RouteApi::Info},
    {"GET", "/api/wifi/salt", RouteApi::Salt},
    {"POST", "/api/wifi/rejoindre", RouteApi::Rejoindre},
    {"POST", "/api/wifi/login", RouteApi::Login},
    {"GET", "/api/wifi/snapshot", RouteApi::Snapshot},
    {"POST", "/api/wifi/mutate", RouteApi::Mutate},
    {"POST", "/api/wifi/logout", RouteApi::Logout},
}};

constexpr std::string_view PREFIXE_REJOINDRE = "/rejoindre-equipe";

bool estRouteDeLaPage(std::string_view chemin) {
    if (chemin == "/" || chemin == PREFIXE_REJOINDRE) return true;
    // This rule keeps dotted paths under the join route on the page. Without it,
    // /rejoindre-equipe/a.js would be looked up as a file, because its last segment contains a
    // dot.
    if (chemin.starts_with(PREFIXE_REJOINDRE) && chemin.substr(PREFIXE_REJOINDRE.size()).starts_with('/')) return true;
    const auto barre = chemin.rfind('/');
    const std::string_view dernier = barre == std::string_view::npos ? chemin : chemin.substr(barre + 1);
    // Pas d'extension : route du client, servie par la page unique.
    return dernier.find('.') == std::string_view::npos;
}

Reponse introuvable() { return Reponse::texte(404, TYPE_TEXTE, "Not Found"); }

}  // namespace

std::optional<RouteApi> routeApi(std::string_view methode, std::string_view chemin) {
    for (const auto& ligne : ROUTES_API) {
        if (ligne.methode == methode && ligne.chemin == chemin) return ligne.route;
    }
    return std::nullopt;
}

std::string marquerPage(std::string_view page) {
    constexpr std::string_view FIN_TETE = "</head>";
    std::string sortie;
    sortie.reserve(page.size() + MARQUEUR_COLLABORATEUR.size());
    std::size_t position = 0;
    bool trouve = false;
    // Every occurrence of </head> gets the marker just before it, so <head></head> becomes <head>,
    // then the marker, then </head>. If there is no occurrence at all, the marker is appended at
    // the very end.
    for (auto i = page.find(FIN_TETE); i != std::string_view::npos; i = page.find(FIN_TETE, position)) {
        sortie.append(page.substr(position, i - position));
        sortie.append(MARQUEUR_COLLABORATEUR);
        sortie.append(FIN_TETE);
        position = i + FIN_TETE.size();
        trouve = true;
    }
    sortie.append(page.substr(position));
    if (!trouve) sortie.append(MARQUEUR_COLLABORATEUR);
    return sortie;
}

std::uint64_t Aiguillage::tailleMaxCorps() const { return TAILLE_MAX_CORPS; }

std::optional<Reponse> Aiguillage::refusAvantCorps(const Requete&, std::uint64_t) const { return std::nullopt; }

bool Routeur::surFilDeCalcul(const Requete& requete) const {
    // Only matched API routes go to a worker thread. OPTIONS and static files are answered where
    // the request was read.
    return requete.methode != "OPTIONS" && routeApi(requete.methode, requete.chemin).has_value();
}

Routeur::Routeur(FonctionRecherche chercher, GestionnaireApi api)
    : chercher_(std::move(chercher)), api_(std::move(api)), noms_poste_(nomsDuPoste(nomDuPoste())) {}

std::optional<Reponse> Routeur::refusAvantCorps(const Requete& requete, std::uint64_t) const {
    // Avant toute route : un nom étranger (rebond DNS) ou une page d'un autre site n'obtient rien.
    if (requete.entete_double || !hoteAccepte(requete.hote, noms_poste_)) {
        return Reponse::texte(421, TYPE_TEXTE, "Misdirected Request");
    }
    // An absent Origin passes; only an Origin that is present must match the Host.
    if (!requete.origine.empty() && !origineConforme(requete.origine, requete.hote)) {
        return Reponse::texte(403, TYPE_TEXTE, "Forbidden");
    }
    return std::nullopt;
}

void Routeur::traiter(const Requete& requete, const Repondre& repondre) const {
    // Déjà fait par la boucle ; refait ici pour qui appelle le routeur directement.
    if (auto refus = refusAvantCorps(requete, 0)) {
        repondre(*refus);
        return;
    }
    const std::string& m = requete.methode;
    if (m == "OPTIONS") {
        repondre(Reponse::texte(204, TYPE_TEXTE, ""));
    } else if (const auto route = routeApi(m, requete.chemin)) {
        api_(*route, requete, repondre);
    } else if (m == "GET" || m == "HEAD") {
        // HEAD reçoit la même réponse que GET, corps compris.
        repondre(servirStatique(requete.chemin));
    } else {
        repondre(Reponse::texte(405, TYPE_TEXTE, "Method Not Allowed"));
    }
}

Reponse Routeur::servirStatique(std::string_view chemin) const {
    if (estRouteDeLaPage(chemin)) return servirPage();
    std::string_view reste = chemin;
    while (reste.starts_with('/')) reste.remove_prefix(1);
    if (reste.find("..") != std::string_view::npos) return introuvable();
    auto fichier = chercher_(reste);
    if (!fichier || !fichier->octets) return introuvable();
    Reponse r;
    r.type = std::move(fichier->type_contenu);
    // Only files of at least TAILLE_MIN_ENVOI_NOYAU bytes get a ContenuNoyau.
    if (fichier->octets->size() >= TAILLE_MIN_ENVOI_NOYAU) r.noyau = contenuNoyau(fichier->chemin, fichier->octets);
    r.corps.push_back(std::move(fichier->octets));
    return r;
}

std::shared_ptr<const ContenuNoyau> Routeur::contenuNoyau(const std::string& chemin, const Morceau& octets) const {
    std::lock_guard verrou(verrou_noyau_);
    auto& garde = noyaux_[chemin];
    // The entry is rebuilt when it holds a different buffer from the one the lookup just returned,
    // so changed bytes replace the entry under the same path.
    if (!garde || garde->octets() != octets) garde = ContenuNoyau::creer(octets);
    return garde;
}

Reponse Routeur::servirPage() const {
    auto fichier = chercher_("/index.html");
    if (!fichier || !fichier->octets) return introuvable();
    Reponse r;
    r.type = std::string(TYPE_HTML);
    std::lock_guard verrou(verrou_page_);
    // The page is rebuilt when the lookup returns a different buffer, with invalid UTF-8 replaced
    // before marking. The lock is held through the rebuild, so concurrent requests wait for it
    // instead of building the page twice.
    if (source_page_ != fichier->octets.get() || !page_marquee_) {
        page_marquee_ = std::make_shared<const std::string>(marquerPage(remplacerUtf8Invalide(*fichier->octets)));
        // Garder la source en vie : son adresse sert de clé du cache.
        page_source_gardee_ = fichier->octets;
        source_page_ = fichier->octets.get();
    }
    r.corps.push_back(page_marquee_);
    return r;
}

}  // namespace kaloma
